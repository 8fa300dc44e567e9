#include "openbars.hpp"

#include <algorithm>

namespace qz {

std::size_t lower(const std::vector<units>& a, units v) {
  return static_cast<std::size_t>(std::lower_bound(a.begin(), a.end(), v) - a.begin());
}

int OpenBars::take(units cost, units band) {
  auto at = tops.lower_bound(cost);
  if (band > 0 && at != tops.end() && at->first != cost)
    at = tops.lower_bound(cost + band);
  if (at == tops.end())
    return -1;
  int b = at->second;
  at->second = below[static_cast<std::size_t>(b)];
  if (at->second < 0)
    tops.erase(at);
  return b;
}

void OpenBars::clear() {
  tops.clear();
  below.clear();
}

void OpenBars::put(int b, units rem) {
  if (below.size() <= static_cast<std::size_t>(b))
    below.resize(static_cast<std::size_t>(b) + 1, -1);
  auto [at, fresh] = tops.try_emplace(rem, b);
  below[static_cast<std::size_t>(b)] = fresh ? -1 : at->second;
  at->second = b;
}

} // namespace qz

#include "openbars.hpp"

#include <algorithm>

namespace qz {

std::size_t lower(const std::vector<units>& a, units v) {
  return static_cast<std::size_t>(std::lower_bound(a.begin(), a.end(), v) - a.begin());
}

int OpenBars::take(units cost) {
  std::size_t i = lower(keys, cost);
  if (i == keys.size())
    return -1;
  int b = tops[i];
  tops[i] = below[b];
  if (tops[i] < 0) {
    keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
    tops.erase(tops.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return b;
}

void OpenBars::clear() {
  keys.clear();
  tops.clear();
  below.clear();
}

void OpenBars::put(int b, units rem) {
  if (below.size() <= static_cast<std::size_t>(b))
    below.resize(static_cast<std::size_t>(b) + 1, -1);
  std::size_t i = lower(keys, rem);
  if (i < keys.size() && keys[i] == rem) {
    below[b] = tops[i];
    tops[i] = b;
    return;
  }
  below[b] = -1;
  keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(i), rem);
  tops.insert(tops.begin() + static_cast<std::ptrdiff_t>(i), b);
}

} // namespace qz

#include "stockcopy.hpp"

#include "clamped.hpp"

#include <algorithm>

namespace qz {

StockIndex::StockIndex(const StockMap& stockMap) {
  for (const auto& [code, entries] : stockMap) {
    std::vector<StockEntry>& filed = byCode[code];
    filed.insert(filed.end(), entries.begin(), entries.end());
  }
}

const std::vector<StockEntry>& StockIndex::entries(const std::string& code) const {
  static const std::vector<StockEntry> none;
  auto at = byCode.find(code);
  return at == byCode.end() ? none : at->second;
}

StockCopy::StockCopy(const std::vector<StockEntry>& entries, Strategy strategy)
    : strategy(strategy) {
  std::vector<StockEntry> sorted = entries;
  std::sort(sorted.begin(), sorted.end(), [strategy](const StockEntry& a, const StockEntry& b) {
    return strategy == Strategy::longest ? a.S > b.S : a.S < b.S;
  });
  for (const StockEntry& e : sorted) {
    if (lengths.empty() || lengths.back() != e.S) {
      lengths.push_back(e.S);
      left.push_back(0);
    }
    left.back() = plus(left.back(), std::max<std::int64_t>(e.n, 0));
  }
  for (std::size_t g = 0; g < lengths.size(); ++g)
    skip.push_back(g + 1);
}

std::vector<Origin> StockCopy::origins(units defaultS) const {
  std::vector<Origin> all;
  for (units S : lengths)
    all.push_back({S, false});
  all.push_back({defaultS, true});
  return all;
}

int StockCopy::take(units cost) {
  std::size_t g = choose(cost);
  if (g == lengths.size())
    return -1;
  --left[g];
  return static_cast<int>(g);
}

std::size_t StockCopy::choose(units cost) {
  const std::size_t none = lengths.size();
  if (strategy == Strategy::longest) {
    std::size_t g = next(0);
    return g < none && lengths[g] >= cost ? g : none;
  }
  if (strategy == Strategy::shortest)
    return next(lower(lengths, cost));
  // Between two multiples of the cost the remainder grows with the length,
  // so only the shortest length from each multiple on can leave the least.
  std::size_t best = none;
  for (std::size_t g = next(lower(lengths, cost)); g < none;) {
    units S = lengths[g];
    if (best == none || S % cost < lengths[best] % cost)
      best = g;
    if (S % cost == 0)
      break;
    g = next(lower(lengths, (S / cost + 1) * cost));
  }
  return best;
}

std::size_t StockCopy::next(std::size_t g) {
  std::size_t end = g;
  while (end < left.size() && left[end] == 0)
    end = skip[end];
  for (std::size_t after; g < end; g = after) {
    after = skip[g];
    skip[g] = end;
  }
  return end;
}

} // namespace qz

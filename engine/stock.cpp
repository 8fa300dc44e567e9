// The stock rule: stock rows become the stock map, or the first bad row
// fails with its upper-case code.
#include "blanks.hpp"
#include "casing.hpp"
#include "engine.hpp"

#include <unordered_map>

namespace qz {

Result<StockMap> getStockMap(units K, const std::vector<StockRow>& rows) {
  StockMap map;
  std::unordered_map<std::string, std::size_t> index;
  for (const StockRow& row : rows) {
    std::string_view length = trim(row[1]), quantity = trim(row[2]);
    if (trim(row[0]).empty() && length.empty() && quantity.empty())
      continue;
    std::string code = upperTrimmed(row[0]);
    double S = scale(length), N = num(quantity);
    if (code.empty() || !safe(S) || S <= static_cast<double>(K) || quantity.empty() || !safe(N) ||
        N < 0)
      return Result<StockMap>::fail(72, code);
    auto [at, fresh] = index.try_emplace(code, map.size());
    if (fresh)
      map.emplace_back(code, std::vector<StockEntry>{});
    map[at->second].second.push_back({static_cast<units>(S), static_cast<std::int64_t>(N)});
  }
  return {std::move(map), {}};
}

} // namespace qz

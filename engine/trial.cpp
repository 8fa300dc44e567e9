// One stock strategy over all cut rows: every row is read before any code
// is packed, and the limits count over the whole call.
#include "stockcopy.hpp"

namespace qz {

Result<Plan> optimizeTrial(const std::vector<CutRow>& data, const Settings& settings,
                           const StockMap& stockMap, std::string_view priority) {
  std::vector<const CutRow*> rows;
  rows.reserve(data.size());
  for (const CutRow& row : data)
    rows.push_back(&row);
  const StockIndex stock(stockMap);
  Result<Reading> reading = readRows(rows, settings, stock);
  if (!reading.ok())
    return Result<Plan>::fail(reading.failure.text, reading.failure.detail);
  Workspace work;
  return packAll(*reading.value, strategyOf(priority), settings, stock, work);
}

} // namespace qz

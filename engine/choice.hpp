// What the strategies "best" and "optimal" share: the rows of each code,
// the best of the three greedy packings of a code, and the quality figures
// that every plan carries.
#pragma once

#include "packing.hpp"
#include "stockcopy.hpp"

namespace qz {

// The rows of each profile code, codes in the order of their first row.
std::vector<std::vector<const CutRow*>> groupsOf(const std::vector<CutRow>& data);

// The memory of "best": the best placement of a code so far, and the next tried.
struct Workspaces {
  Workspace best, tried;
};

// The best of the three packings of one code, or the failure of the last
// strategy that failed when none succeeds.
Result<Plan> bestPacking(const std::vector<const CutRow*>& rows, units defaultS, units K,
                         const StockIndex& stock, Workspaces& work);

// The plan with its quality per code: material used and the bound.
Result<Plan> withQuality(Result<Plan> r, units defaultS, const StockIndex& stock);

// The strategy "optimal".
Result<Plan> optimal(const std::vector<CutRow>& data, units defaultS, units K,
                     const StockMap& stockMap, Watcher* watcher);

} // namespace qz

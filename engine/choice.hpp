// What the strategies "best", "optimal" and "stock" share: the rows of each
// code, the best of the three greedy packings of a code, and the quality
// figures that every plan carries.
#pragma once

#include "packing.hpp"
#include "solver/problem.hpp"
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
Result<Plan> bestPacking(const std::vector<const CutRow*>& rows, const Settings& settings,
                         const StockIndex& stock, Workspaces& work);

// The plan with its quality per code: material used and the bound,
// bought length and the least purchase.
Result<Plan> withQuality(Result<Plan> r, const Settings& settings, const StockIndex& stock);

// The least purchase of any packing of a code with bars on hand, as far as a
// small budget finds it; enough: a purchase known, where the search may stop.
units purchaseBoundOf(const solver::Problem& problem, units enough);

// What the exact strategies put first: "optimal" the material, "stock" the
// bought length.
enum class Goal { material, purchase };

// The strategies "optimal" and "stock"; codeSteps as for optimize.
Result<Plan> optimal(const std::vector<CutRow>& data, const Settings& settings,
                     const StockMap& stockMap, Watcher* watcher, Goal goal, std::int64_t codeSteps);

} // namespace qz

// The strategy "best": each profile code is packed by itself under "short",
// "long" and "fit", and the packing with the best score is kept.
#include "casing.hpp"
#include "choice.hpp"
#include "clamped.hpp"
#include "stockcopy.hpp"

#include <unordered_map>

namespace qz {

std::vector<std::vector<const CutRow*>> groupsOf(const std::vector<CutRow>& data) {
  std::vector<std::vector<const CutRow*>> groups;
  std::unordered_map<std::string, std::size_t> index;
  for (const CutRow& row : data) {
    auto [at, fresh] = index.try_emplace(upperTrimmed(row.empty() ? "" : row[0]), groups.size());
    if (fresh)
      groups.emplace_back();
    groups[at->second].push_back(&row);
  }
  return groups;
}

Result<Plan> bestPacking(const std::vector<const CutRow*>& rows, units defaultS, units K,
                         const StockIndex& stock, Workspace& work) {
  Result<Reading> reading = readRows(rows, defaultS, K, stock);
  if (!reading.ok())
    return Result<Plan>::fail(reading.failure.text, reading.failure.detail);
  Result<Plan> best = Result<Plan>::fail(0);
  for (Strategy s : {Strategy::shortest, Strategy::longest, Strategy::fit}) {
    Result<Plan> candidate = packAll(*reading.value, s, defaultS, K, stock, work);
    if (!candidate.ok()) {
      if (!best.ok())
        best.failure = candidate.failure;
    } else if (!best.ok() || compare(*candidate.value, *best.value) < 0) {
      best = std::move(candidate);
    }
  }
  return best;
}

Score score(const Plan& plan) {
  Score s;
  for (const Order& o : plan.orders) {
    s.rem = plus(s.rem, o.rem);
    s.bought = plus(s.bought, times(o.purchase, o.S));
  }
  s.bars = plan.totalBars;
  return s;
}

int compare(const Plan& a, const Plan& b) {
  Score x = score(a), y = score(b);
  if (x.rem != y.rem)
    return x.rem < y.rem ? -1 : 1;
  if (x.bought != y.bought)
    return x.bought < y.bought ? -1 : 1;
  if (x.bars != y.bars)
    return x.bars < y.bars ? -1 : 1;
  return 0;
}

namespace {

Result<Plan> bestOfThree(const std::vector<CutRow>& data, units defaultS, units K,
                         const StockIndex& stock);

} // namespace

Result<Plan> optimize(const std::vector<CutRow>& data, units defaultS, units K,
                      const StockMap& stockMap, std::string_view priority, Watcher* watcher) {
  if (priority == "optimal")
    return optimal(data, defaultS, K, stockMap, watcher);
  const StockIndex stock(stockMap);
  if (priority != "best")
    return withQuality(optimizeTrial(data, defaultS, K, stockMap, priority), defaultS, stock);
  return withQuality(bestOfThree(data, defaultS, K, stock), defaultS, stock);
}

namespace {

Result<Plan> bestOfThree(const std::vector<CutRow>& data, units defaultS, units K,
                         const StockIndex& stock) {
  Plan plan;
  plan.K = K;
  Workspace work;
  for (const auto& rows : groupsOf(data)) {
    Result<Plan> best = bestPacking(rows, defaultS, K, stock, work);
    if (!best.ok())
      return best;
    Plan& chosen = *best.value;
    plan.patterns.insert(plan.patterns.end(), std::make_move_iterator(chosen.patterns.begin()),
                         std::make_move_iterator(chosen.patterns.end()));
    plan.orders.insert(plan.orders.end(), chosen.orders.begin(), chosen.orders.end());
    plan.totalBars += chosen.totalBars;
    plan.totalPieces += chosen.totalPieces;
    if (plan.totalBars > barLimit)
      return Result<Plan>::fail(48);
    if (plan.totalPieces > pieceLimit)
      return Result<Plan>::fail(47);
  }
  return {std::move(plan), {}};
}

} // namespace

} // namespace qz

// The strategy "best": each profile code is packed by itself under "short",
// "long" and "fit", and the packing with the best score is kept.
#include "casing.hpp"
#include "choice.hpp"
#include "clamped.hpp"
#include "stockcopy.hpp"

#include <optional>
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

namespace {

// The score of a code's placement before its records are grouped: the sums
// that score() takes over the order records, taken over the bars.
Score scoreOf(const std::vector<Bar>& bars, const std::vector<Origin>& origins, const Saw& saw) {
  Score s;
  for (const Bar& bar : bars) {
    const Origin& origin = origins[static_cast<std::size_t>(bar.origin)];
    s.rem = plus(s.rem, bar.rem + saw.held() + saw.trims());
    if (origin.bought)
      s.cost = plus(s.cost, origin.price.value_or(origin.S));
  }
  s.bars = static_cast<std::int64_t>(bars.size());
  return s;
}

int compare(const Score& x, const Score& y) {
  if (x.rem != y.rem)
    return x.rem < y.rem ? -1 : 1;
  if (x.cost != y.cost)
    return x.cost < y.cost ? -1 : 1;
  if (x.bars != y.bars)
    return x.bars < y.bars ? -1 : 1;
  return 0;
}

} // namespace

Result<Plan> bestPacking(const std::vector<const CutRow*>& rows, const Settings& settings,
                         const StockIndex& stock, Workspaces& work) {
  Result<Reading> reading = readRows(rows, settings, stock);
  if (!reading.ok())
    return Result<Plan>::fail(reading.failure.text, reading.failure.detail);
  // Only the best placement is grouped into records, which copy the texts
  // of every part: a third of the work of a large code.
  const CodeItems& code = reading.value->codes.front();
  std::vector<Origin> origins, bestOrigins;
  std::optional<Score> best;
  Failure failure;
  for (Strategy s : {Strategy::shortest, Strategy::longest, Strategy::fit}) {
    Packer packer{s, settings, stock, work.tried};
    if (auto f = packer.place(code, origins)) {
      if (!best)
        failure = std::move(*f);
      continue;
    }
    Score score = scoreOf(work.tried.bars, origins, settings.saw);
    if (!best || compare(score, *best) < 0) {
      best = score;
      std::swap(work.best, work.tried);
      std::swap(bestOrigins, origins);
    }
  }
  if (!best)
    return Result<Plan>::fail(failure.text, failure.detail);
  Plan plan;
  plan.K = settings.K;
  carrySaw(plan, settings.saw);
  plan.totalPieces = reading.value->pieces;
  plan.totalBars = best->bars;
  if (auto f = group(code, work.best, bestOrigins, settings, plan))
    return Result<Plan>::fail(f->text, f->detail);
  return {std::move(plan), {}};
}

Score score(const Plan& plan) {
  Score s;
  for (const Order& o : plan.orders) {
    s.rem = plus(s.rem, plus(o.rem, o.trims.value_or(0)));
    s.cost = plus(s.cost, times(o.purchase, o.price.value_or(o.S)));
  }
  s.bars = plan.totalBars;
  return s;
}

int compare(const Plan& a, const Plan& b) { return compare(score(a), score(b)); }

namespace {

Result<Plan> bestOfThree(const std::vector<CutRow>& data, const Settings& settings,
                         const StockIndex& stock);

} // namespace

Result<Plan> optimize(const std::vector<CutRow>& data, const Settings& settings,
                      const StockMap& stockMap, std::string_view priority, Watcher* watcher,
                      std::int64_t codeSteps) {
  if (priority == "optimal")
    return optimal(data, settings, stockMap, watcher, Goal::material, codeSteps);
  if (priority == "stock")
    return optimal(data, settings, stockMap, watcher, Goal::purchase, codeSteps);
  const StockIndex stock(stockMap);
  if (priority != "best")
    return withQuality(optimizeTrial(data, settings, stockMap, priority), settings, stock);
  return withQuality(bestOfThree(data, settings, stock), settings, stock);
}

namespace {

Result<Plan> bestOfThree(const std::vector<CutRow>& data, const Settings& settings,
                         const StockIndex& stock) {
  Plan plan;
  plan.K = settings.K;
  carrySaw(plan, settings.saw);
  Workspaces work;
  for (const auto& rows : groupsOf(data)) {
    Result<Plan> best = bestPacking(rows, settings, stock, work);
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

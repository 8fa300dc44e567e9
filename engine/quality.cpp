// The quality of every plan: per code, the material its bars take and the
// bound of the relaxation, and the length it buys and the bound of the
// purchase, found with a small budget so the greedy strategies stay fast.
// Codes whose bound is known without the relaxation skip it: one whose
// packing already meets the pieces' cost in whole bars, one of a single
// piece cost, whose relaxation has a closed form, and one of so many costs
// that the budget ends before the relaxation can start. The purchase skips
// its relaxation where the plan buys nothing or nothing is on hand.
#include "choice.hpp"
#include "clamped.hpp"
#include "solver/bound.hpp"
#include "solver/inverse.hpp"
#include "solver/purchase.hpp"
#include "solver/solver.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace qz {

namespace {

// Steps for the bound of one code of a greedy plan, about a millisecond:
// enough for column generation to finish on many workshop codes and small
// beside packing a large code; a code cut short keeps the price bound
// reached so far, valid but often a bar or so weaker.
constexpr std::int64_t boundSteps = 1'000'000;

// The relaxation of a code of one piece cost c has a single covering row: it
// takes bars in order of length per piece held (S / floor(S / c) without
// the saw's terms), the last in part. Its optimum rounded up to whole bars is what column
// generation would reach, found without it. Only where a length can be bought: the rounding up
// grows with its argument there, so this is never below the bound the relaxation would show.
std::optional<units> oneCostBound(const solver::Problem& p) {
  bool buyable =
      std::any_of(p.stock.begin(), p.stock.end(), [](const solver::Stock& s) { return s.buyable; });
  if (p.cost.size() != 1 || !buyable)
    return std::nullopt;
  struct Fill {
    units S;
    std::int64_t each, bars;
  };
  const std::int64_t pieces = p.demand[0];
  std::vector<Fill> fills;
  // A packing cuts a piece from every bar.
  const units c = p.cost[0];
  for (const solver::Stock& s : p.stock) {
    std::int64_t each = p.saw.inRow(p.room(s), c);
    if (each > 0)
      fills.push_back({s.S, each, std::min(s.limit(), pieces)});
  }
  std::sort(fills.begin(), fills.end(), [](const Fill& a, const Fill& b) {
    return static_cast<__int128>(a.S) * b.each < static_cast<__int128>(b.S) * a.each;
  });
  __int128 least = 0, left = pieces;
  for (const Fill& f : fills) {
    __int128 holds = static_cast<__int128>(f.each) * f.bars;
    if (holds >= left) {
      least += (static_cast<__int128>(f.S) * left + f.each - 1) / f.each;
      break;
    }
    least += static_cast<__int128>(f.S) * f.bars;
    left -= holds;
  }
  constexpr units most = std::numeric_limits<units>::max();
  return solver::roundUp(p, least > most ? most : static_cast<units>(least));
}

// Whether the relaxation cannot get past its start within the steps: the
// master has a row per piece cost and starts with an artificial column in
// each, and replacing every one takes a pivot that costs at least the
// first pivot's work plus the entries of those columns and the surplus
// ones. Until then its prices prove no more than the quick bound.
bool outOfReach(const solver::Problem& p) {
  auto rows = static_cast<std::int64_t>(p.cost.size());
  return rows * (solver::Inverse::firstWork(static_cast<int>(rows)) + 2 * rows) > boundSteps;
}

// The bound of one code by column generation, seeded with the plan's bars.
// The assessment may pack the code better than the plan does (filling bars
// first): that packing is the search's to offer, and the figures stay the
// plan's own, beside the strongest bound found.
Quality assessed(const std::string& code, const solver::Problem& problem, const Plan& plan,
                 std::size_t first, std::size_t end, units used) {
  std::vector<solver::Bars> bars;
  for (std::size_t k = first; k < end; ++k) {
    const Pattern& p = plan.patterns[k];
    solver::Bars b{p.S, {}, p.count};
    for (const Part& part : p.parts)
      b.pieces.push_back({part.L, part.n});
    bars.push_back(std::move(b));
  }
  std::vector<solver::Cut> pool;
  solver::Steps steps(boundSteps);
  solver::Outcome o =
      solver::assess(problem, solver::solutionOf(problem, plan.K, bars), pool, steps);
  units bound = std::min(o.bound, used);
  return {code, used, bound, used == bound};
}

// The bought length and its bound of a code whose material figures are in
// q; with buyable lengths listed, what the purchase costs and its bound,
// which are the length's where the code has no prices.
void addPurchase(Quality& q, const solver::Problem& problem, units bought, units cost,
                 bool costed) {
  q.bought = bought;
  if (bought == 0)
    q.boughtBound = 0;
  else if (!solver::hasOnHand(problem))
    q.boughtBound = std::min(q.bound, bought);
  else
    q.boughtBound = solver::priced(problem) ? purchaseBoundOf(solver::atLength(problem), bought)
                                            : purchaseBoundOf(problem, bought);
  if (!costed)
    return;
  q.cost = solver::priced(problem) ? cost : bought;
  q.costBound = !solver::priced(problem) ? q.boughtBound
                : cost == 0              ? 0
                                         : purchaseBoundOf(problem, cost);
}

} // namespace

units purchaseBoundOf(const solver::Problem& problem, units enough) {
  std::vector<solver::Cut> pool;
  solver::Steps steps(boundSteps);
  return std::min(solver::purchaseBound(problem, pool, enough, steps), enough);
}

Result<Plan> withQuality(Result<Plan> r, const Settings& settings, const StockIndex& stock) {
  if (!r.ok())
    return r;
  Plan& plan = *r.value;
  // The records of a code stand together, codes in the order of their first row.
  for (std::size_t first = 0; first < plan.patterns.size();) {
    const std::string& code = plan.patterns[first].code;
    std::size_t end = first;
    std::vector<std::pair<units, std::int64_t>> pieces;
    units used = 0, bought = 0, cost = 0;
    for (const Order& o : plan.orders)
      if (o.code == code)
        cost = plus(cost, times(o.purchase, o.price.value_or(o.S)));
    for (; end < plan.patterns.size() && plan.patterns[end].code == code; ++end) {
      const Pattern& p = plan.patterns[end];
      used = plus(used, times(p.count, p.S));
      if (p.source == "purchase")
        bought = plus(bought, times(p.count, p.S));
      for (const Part& part : p.parts)
        pieces.push_back({part.L, times(part.n, p.count)});
    }
    solver::Problem problem = solver::problemOf(pieces, plan.K, stock.entries(code),
                                                buyableOf(settings, code), settings.saw);
    // The relaxation's bound is never below the quick one, and a bound is
    // never shown above the material used.
    units quick = solver::quickBound(problem);
    std::optional<units> known = !solver::tractable(problem) || quick >= used || outOfReach(problem)
                                     ? quick
                                     : oneCostBound(problem);
    if (known) {
      units bound = std::min(*known, used);
      plan.quality.push_back({code, used, bound, used == bound});
    } else {
      plan.quality.push_back(assessed(code, problem, plan, first, end, used));
    }
    addPurchase(plan.quality.back(), problem, bought, cost, !settings.buy.empty());
    plan.quality.back().onHand = solver::onHandLength(problem);
    plan.quality.back().startUsed = used;
    first = end;
  }
  return r;
}

} // namespace qz

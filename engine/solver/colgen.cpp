#include "colgen.hpp"

#include "bound.hpp"
#include "clamped.hpp"
#include "knapsack.hpp"
#include "lp.hpp"
#include "master.hpp"

#include <algorithm>
#include <cmath>

namespace qz::solver {

namespace {

// A priced cut enters when it gains more than this share of its bar's
// length; below it the gain is rounding noise (see the LP's tolerance).
constexpr double gainTolerance = 1e-9;
// The share of the bound given up to rounding noise before it is rounded up
// to whole bars: the noise of sums over a few dozen doubles is near 1e-15
// of them, and a bound that lands on a total of whole bars must stay there.
constexpr double boundSlack = 1e-9;
// Piece costs wanted from which the master gets exchanges (see Swap): a
// workshop code's few dozen keep their course, and so do their plans.
constexpr std::int64_t exchangesFrom = 64;
// A share of a bar this small in the LP's solution is rounding noise.
constexpr double valueTolerance = 1e-9;

// What the prices say the pieces are worth beyond the lengths' limits, per
// cost of a bar: a lower bound of the material master's optimum.
double worth(const Master& m, const Prices& prices) {
  const Problem& problem = m.problem;
  double w = 0;
  for (std::size_t i = 0; i < problem.cost.size(); ++i)
    w += prices.value[i] * static_cast<double>(problem.demand[i]);
  for (std::size_t j = 0; j < problem.stock.size(); ++j)
    w -= prices.limit[j] * static_cast<double>(m.tier(j).limit);
  return w / prices.ratio;
}

// One round of pricing at the master's duals y (value: the pieces' part):
// what the prices say the pieces are worth beyond the lengths' limits, the
// most any bar holds in worth per cost, the prices that bound the problem,
// and the cuts that pay more than their bar and are new to pool.
struct Round {
  double worth = 0;
  double ratio = 1;
  Prices prices;
  std::vector<Cut> found;
  bool priced = false; // some bar may pay more than its cost
};

Round price(const Problem& problem, const Master& m, const PoolIndex& pool,
            const std::vector<double>& y, const std::vector<double>& value, Steps& steps,
            bool exact) {
  Round r{0, 1, {value, std::vector<double>(problem.stock.size(), 0.0), 1}, {}, false};
  for (std::size_t i = 0; i < problem.cost.size(); ++i)
    r.worth += value[i] * static_cast<double>(problem.demand[i]);
  std::vector<Packing> packings =
      knapsack(value, problem.cost, problem.demand, m.capacities, steps, exact);
  const std::vector<std::size_t>& usable = m.usable;
  for (std::size_t k = 0; k < usable.size(); ++k) {
    std::size_t j = usable[k];
    double w = 0;
    if (int row = m.tier(j).row; row >= 0) {
      w = std::max(0.0, -y[static_cast<std::size_t>(row)]);
      r.worth -= w * static_cast<double>(m.tier(j).limit);
      r.prices.limit[j] = w;
    }
    // A least count pays its bars as a price of their own.
    if (int row = m.rowOfLeast[j]; row >= 0) {
      double v = std::max(0.0, y[static_cast<std::size_t>(row)]);
      w -= v;
      r.worth += v * static_cast<double>(problem.stock[j].least);
    }
    const Packing& best = packings[k];
    double c = m.tier(j).cost;
    r.ratio = std::max(r.ratio, (best.upper - w) / c);
    // Without what least counts pay, the prices bound problems of any.
    r.prices.ratio = std::max(r.prices.ratio, (best.upper - r.prices.limit[j]) / c);
    // A cut the grip's band refuses is not made; the prices still bound
    // with its worth, as they would with it.
    auto offer = [&](const Packing& p) {
      if (p.value - w <= c * (1 + gainTolerance))
        return;
      Cut cut{static_cast<int>(j), p.count};
      if (problem.takes(cut.length, load(problem, cut)) && !pool.contains(cut) &&
          std::find(r.found.begin(), r.found.end(), cut) == r.found.end())
        r.found.push_back(std::move(cut));
    };
    offer(best);
    for (const Packing& p : best.more)
      offer(p);
    // Within the grip's band the best cut may be refused: the best clear of
    // it is offered too, from the capacities that follow the usable lengths'.
    if (problem.band() > 0)
      offer(packings[k + usable.size()]);
    r.priced = r.priced || best.upper - w > c * (1 + gainTolerance);
  }
  return r;
}

// An exchange of a longer piece for the next shorter one in any cut: with
// them the master's prices fall with the pieces' lengths, as some of its
// optimal prices always do, so column generation no longer wanders among
// the many that do not. A master of hundreds of lengths is that
// degenerate: without them a code of 600 lengths takes twenty times the
// steps to its relaxation.
//
// Based on: H. Ben Amor, J. Desrosiers, J. M. Valério de Carvalho,
// "Dual-optimal inequalities for stabilized column generation" (2006).
struct Swap {
  std::size_t from, to; // piece costs, the longer first
  int column;           // in the LP
};

// The exchanges between each piece cost wanted and the next shorter one,
// as columns of lp.
std::vector<Swap> exchanges(const Problem& problem, const Master& m, Lp& lp) {
  std::vector<Swap> swaps;
  std::size_t last = problem.cost.size();
  for (std::size_t i = 0; i < problem.cost.size(); ++i)
    if (int row = m.rowOfCost[i]; row >= 0) {
      if (last < problem.cost.size())
        swaps.push_back({last, i, lp.addColumn(0, {{m.rowOfCost[last], -1.0}, {row, 1.0}})});
      last = i;
    }
  return swaps;
}

// Carries out bars of an exchange in the solution x over pool: each moves
// the longer piece of a cut that holds it to the shorter one, as a cut of
// its own, so the solution is one of cuts alone. Exchanges go longest
// first, so one that moves a piece on to the next finds it moved already.
void exchange(const Swap& swap, double bars, PoolIndex& pool, std::vector<double>& x) {
  for (std::size_t k = 0; k < pool.size() && bars > valueTolerance; ++k) {
    if (x[k] <= valueTolerance || pool[k].count[swap.from] == 0)
      continue;
    double moved = std::min(bars, x[k]);
    Cut cut = pool[k];
    --cut.count[swap.from];
    ++cut.count[swap.to];
    std::size_t at = pool.add(std::move(cut));
    x.resize(pool.size(), 0.0);
    x[k] -= moved;
    x[at] += moved;
    bars -= moved;
  }
}

} // namespace

Start startFrom(const Relaxation& rel) {
  Start start{{}, rel.prices.value.empty() ? nullptr : &rel.prices};
  for (std::size_t k = 0; k < rel.x.size(); ++k)
    if (rel.x[k] > 0)
      start.warm.push_back(k);
  return start;
}

Relaxation relax(const Problem& problem, std::vector<Cut>& pool, units enough, Steps& steps,
                 const Start& start, Pricing pricing) {
  Relaxation out;
  Master m(problem, Goal::material);
  // Covering a piece by a real cut costs at most 1, the longest bar.
  constexpr double penalty = 16;
  Lp lp(m.rhs, m.atMost, penalty);
  PoolIndex index(pool);
  // Pivots over the warm cuts alone read few entries; the rest of the pool
  // then starts from their solution, a few pivots from the optimum.
  std::vector<int> column(pool.size(), -1);
  for (std::size_t k : start.warm)
    column[k] = m.addColumns(lp, pool[k]);
  if (!start.warm.empty())
    lp.solve(steps);
  for (std::size_t k = 0; k < pool.size(); ++k)
    if (column[k] < 0)
      column[k] = m.addColumns(lp, pool[k]);
  // A shorter piece in a full bar may leave it in the grip's band, so
  // exchanges are for bars without one.
  std::vector<Swap> swaps;
  if (problem.band() == 0 && std::count_if(problem.demand.begin(), problem.demand.end(),
                                           [](std::int64_t d) { return d > 0; }) >= exchangesFrom)
    swaps = exchanges(problem, m, lp);
  // The trivial bound holds from the start; it is the price bound of the
  // prices cost / longest bar.
  out.bound = costBound(problem);
  if (start.prices) {
    out.prices = *start.prices;
    out.bound = std::max(out.bound, wholeBound(problem, worth(m, out.prices) * m.scale));
  }
  std::vector<double> value(problem.cost.size(), 0.0);
  // The LP optimum lies between the bound and the master's value; once
  // both round up to the same whole bars, more rounds cannot change the bound.
  auto settled = [&](bool solved) {
    if (!solved || lp.artificial())
      return false;
    double above = std::ceil(lp.objective() * m.scale * (1 + boundSlack));
    return out.bound >= roundUp(problem, static_cast<units>(above));
  };
  for (;;) {
    bool solved = lp.solve(steps);
    // The prices of the round before may bound the new master well enough.
    if (settled(solved) || out.bound >= enough)
      break;
    const std::vector<double>& y = lp.duals();
    for (std::size_t i = 0; i < problem.cost.size(); ++i) {
      int row = m.rowOfCost[i];
      value[i] = row < 0 ? 0 : std::max(0.0, y[static_cast<std::size_t>(row)]);
    }
    Round round = price(problem, m, index, y, value, steps, false);
    // A search cut short that finds nothing new may still leave the bound
    // short of the master: the exact table settles it.
    if (pricing == Pricing::exact && round.found.empty() && round.priced && !steps.spent())
      round = price(problem, m, index, y, value, steps, true);
    // Any prices bound the relaxation, so this holds even while an
    // artificial start is in the basis or the LP is not yet optimal.
    out.bound = std::max(out.bound, wholeBound(problem, round.worth / round.ratio * m.scale));
    out.prices = std::move(round.prices);
    bool done = (solved && !round.priced) || settled(solved);
    if (done || round.found.empty() || out.bound >= enough || steps.spent())
      break;
    for (Cut& c : round.found) {
      column.push_back(m.addColumns(lp, c));
      index.add(std::move(c));
    }
  }
  out.feasible = !lp.artificial();
  for (int c : column)
    out.x.push_back(lp.value(c));
  for (const Swap& swap : swaps)
    exchange(swap, lp.value(swap.column), index, out.x);
  return out;
}

} // namespace qz::solver

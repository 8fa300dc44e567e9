#include "purchase.hpp"

#include "clamped.hpp"
#include "knapsack.hpp"
#include "lp.hpp"
#include "solver.hpp"

#include <algorithm>
#include <cmath>

namespace qz::solver {

namespace {

// As in the material's relaxation: a priced cut enters when it gains more
// than this share of a bought bar, below which the gain is rounding noise.
constexpr double gainTolerance = 1e-9;
// The share of the bound given up to rounding noise before it is rounded up
// to whole bars: a bound that lands on whole bars must stay there.
constexpr double boundSlack = 1e-9;
// The cost of the artificial start of a piece's row: a bought bar, cost 1,
// covers any piece it holds, so covering a row never costs more than this.
constexpr double penalty = 16;

int buyableOf(const Problem& p) {
  for (std::size_t j = 0; j < p.stock.size(); ++j)
    if (p.stock[j].buyable)
      return static_cast<int>(j);
  return -1;
}

// The master LP: one row per cost still wanted, one per length with bars on
// hand; a cut of such a length is a column of cost 0 in its row, and a cut
// of the buyable length also a column of cost 1, a bought bar.
struct Master {
  const Problem& problem;
  std::size_t buyable;
  std::vector<int> rowOfCost, rowOfHand;
  std::vector<double> rhs;
  std::vector<bool> atMost;
  std::vector<std::int64_t> onHand; // per length, bars on hand a packing can use
  std::int64_t pieces = 0;
  std::vector<Lp::Entry> entries;

  Master(const Problem& p, std::size_t b) : problem(p), buyable(b) {
    for (std::size_t i = 0; i < p.cost.size(); ++i) {
      rowOfCost.push_back(p.demand[i] > 0 ? static_cast<int>(rhs.size()) : -1);
      if (p.demand[i] > 0) {
        rhs.push_back(static_cast<double>(p.demand[i]));
        atMost.push_back(false);
      }
      pieces = plus(pieces, p.demand[i]);
    }
    for (const Stock& s : p.stock) {
      // A packing cuts at least one piece from every bar.
      onHand.push_back(std::min(s.onHand, pieces));
      rowOfHand.push_back(onHand.back() > 0 ? static_cast<int>(rhs.size()) : -1);
      if (onHand.back() > 0) {
        rhs.push_back(static_cast<double>(onHand.back()));
        atMost.push_back(true);
      }
    }
  }

  void addColumns(Lp& lp, const Cut& cut) {
    entries.clear();
    for (std::size_t i = 0; i < cut.count.size(); ++i)
      if (cut.count[i] > 0 && rowOfCost[i] >= 0)
        entries.push_back(
            {rowOfCost[i], static_cast<double>(std::min(cut.count[i], problem.demand[i]))});
    auto j = static_cast<std::size_t>(cut.length);
    if (j == buyable)
      lp.addColumn(1, entries);
    if (int row = rowOfHand[j]; row >= 0) {
      entries.push_back({row, 1.0});
      lp.addColumn(0, entries);
    }
  }

  // Bars on hand worth at most their room in units of cost: the prices
  // the lengths of the pieces bound every purchase from below.
  double trivial() const {
    double worth = 0;
    for (std::size_t i = 0; i < problem.cost.size(); ++i)
      worth += static_cast<double>(problem.cost[i]) * static_cast<double>(problem.demand[i]);
    for (std::size_t j = 0; j < problem.stock.size(); ++j)
      worth -= static_cast<double>(problem.room(problem.stock[j])) * static_cast<double>(onHand[j]);
    return worth / static_cast<double>(problem.room(problem.stock[buyable]));
  }
};

// Bars at or above a bound, at most most: a packing cuts a piece from
// every bar, so no least purchase needs more bars than there are pieces,
// and prices that price the bought bars near zero give bounds beyond any
// whole number.
std::int64_t wholeBars(double bars, std::int64_t most) {
  double v = std::ceil(bars * (1 - boundSlack));
  return v <= 0 ? 0 : v >= static_cast<double>(most) ? most : static_cast<std::int64_t>(v);
}

} // namespace

bool hasOnHand(const Problem& problem) {
  return std::any_of(problem.stock.begin(), problem.stock.end(),
                     [](const Stock& s) { return s.onHand > 0; });
}

units onHandLength(const Problem& problem) {
  units length = 0;
  for (const Stock& s : problem.stock)
    length = plus(length, times(s.onHand, s.S));
  return length;
}

std::int64_t boughtBars(const Problem& problem, const Solution& solution) {
  int b = buyableOf(problem);
  if (b < 0)
    return 0;
  std::int64_t bars = 0;
  for (const Use& u : solution)
    if (u.cut.length == b)
      bars = plus(bars, u.bars);
  return std::max<std::int64_t>(bars - problem.stock[static_cast<std::size_t>(b)].onHand, 0);
}

Problem withPurchase(const Problem& problem, std::int64_t bars) {
  Problem q = problem;
  for (Stock& s : q.stock)
    if (s.buyable) {
      s.onHand = plus(s.onHand, bars);
      s.buyable = false;
    }
  return q;
}

units purchaseBound(const Problem& problem, std::vector<Cut>& pool, units enough, Steps& steps) {
  int b = buyableOf(problem);
  if (b < 0)
    return 0;
  const units D = problem.stock[static_cast<std::size_t>(b)].S;
  Master m(problem, static_cast<std::size_t>(b));
  std::int64_t bars = wholeBars(m.trivial(), m.pieces);
  auto reached = [&] { return times(bars, D) >= enough; };
  if (reached() || !tractable(problem))
    return times(bars, D);
  Lp lp(m.rhs, m.atMost, penalty);
  for (const Cut& cut : pool)
    m.addColumns(lp, cut);
  PoolIndex index(pool);
  std::vector<double> value(problem.cost.size(), 0.0);
  std::vector<std::size_t> usable; // lengths a packing can cut
  std::vector<units> capacities;
  for (std::size_t j = 0; j < problem.stock.size(); ++j)
    if (m.onHand[j] > 0 || j == m.buyable) {
      usable.push_back(j);
      capacities.push_back(problem.room(problem.stock[j]));
    }
  // Within the grip's band the best cut may be refused: the best clear of it
  // is offered too, from the capacities that follow the usable lengths'.
  if (problem.band() > 0)
    for (std::size_t j : usable)
      capacities.push_back(std::max<units>(problem.room(problem.stock[j]) - problem.band(), 0));
  // The LP optimum lies between the bound and the master's value.
  auto settled = [&](bool solved) {
    return solved && !lp.artificial() &&
           bars >= wholeBars(lp.objective() * (1 + 2 * boundSlack), m.pieces);
  };
  for (;;) {
    bool solved = lp.solve(steps);
    if (settled(solved) || reached())
      break;
    const std::vector<double>& y = lp.duals();
    double worth = 0, bought = 0;
    for (std::size_t i = 0; i < problem.cost.size(); ++i) {
      int row = m.rowOfCost[i];
      value[i] = row < 0 ? 0 : std::max(0.0, y[static_cast<std::size_t>(row)]);
      worth += value[i] * static_cast<double>(problem.demand[i]);
    }
    std::vector<Packing> packings =
        knapsack(value, problem.cost, problem.demand, capacities, steps);
    bool priced = false;
    std::vector<Cut> found;
    // A cut the grip's band refuses is not made; the prices still bound
    // with its worth, as they would with it.
    auto offer = [&](std::size_t j, const Packing& p) {
      Cut cut{static_cast<int>(j), p.count};
      if (problem.takes(cut.length, load(problem, cut)) && !index.contains(cut) &&
          std::find(found.begin(), found.end(), cut) == found.end())
        found.push_back(std::move(cut));
    };
    for (std::size_t k = 0; k < usable.size(); ++k) {
      std::size_t j = usable[k];
      const Packing& p = packings[k];
      // A bar on hand holds at most its knapsack's worth; that is the price
      // of its length's limit that keeps every such cut from gaining.
      worth -= p.upper * static_cast<double>(m.onHand[j]);
      const Packing* clear = problem.band() > 0 ? &packings[k + usable.size()] : nullptr;
      if (j == m.buyable) {
        bought = p.upper;
        if (p.value > 1 + gainTolerance)
          offer(j, p);
        if (clear && clear->value > 1 + gainTolerance)
          offer(j, *clear);
        priced = priced || p.upper > 1 + gainTolerance;
      }
      if (int row = m.rowOfHand[j]; row >= 0) {
        double w = std::max(0.0, -y[static_cast<std::size_t>(row)]);
        if (p.value - w > gainTolerance)
          offer(j, p);
        if (clear && clear->value - w > gainTolerance)
          offer(j, *clear);
        priced = priced || p.upper - w > gainTolerance;
      }
    }
    // Scaled so a bought bar holds at most its cost, the prices bound the
    // relaxation even before the LP is optimal.
    if (bought > 0 && worth > 0)
      bars = std::max(bars, wholeBars(worth / bought, m.pieces));
    bool done = (solved && !priced) || settled(solved);
    if (done || found.empty() || reached() || steps.spent())
      break;
    for (Cut& cut : found) {
      m.addColumns(lp, cut);
      index.add(std::move(cut));
    }
  }
  return times(bars, D);
}

} // namespace qz::solver

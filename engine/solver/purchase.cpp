#include "purchase.hpp"

#include "bound.hpp"
#include "clamped.hpp"
#include "knapsack.hpp"
#include "lp.hpp"
#include "master.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qz::solver {

namespace {

// As in the material's relaxation: a priced cut enters when it gains more
// than this share of the costliest bar bought, below which the gain is
// rounding noise.
constexpr double gainTolerance = 1e-9;
// The share of the bound given up to rounding noise before it is rounded up
// to whole bars: a bound that lands on whole bars must stay there.
constexpr double boundSlack = 1e-9;
// The cost of the artificial start of a piece's row: a bought bar, cost at
// most 1, covers any piece it holds, so covering a row never costs more.
constexpr double penalty = 16;

// What a cut's bar must gain over its cost to enter.
double threshold(double cost) { return cost > 0 ? cost * (1 + gainTolerance) : gainTolerance; }

// The purchase's master and what its bound is rounded to: costs of bars
// bought come in steps of their greatest common divisor, the unit here.
struct Purchase {
  Master m;
  units unit = 0;
  std::int64_t bars = 0; // the bound in units

  explicit Purchase(const Problem& p) : m(p, Goal::purchase) {
    for (const Stock& s : p.stock)
      if (s.buyable)
        unit = std::gcd(unit, s.cost());
  }

  // A bound in the master's costs as whole units, at most a bar of the
  // costliest a piece: a packing cuts a piece from every bar, and prices
  // that price the bought bars near zero give bounds beyond any whole number.
  std::int64_t whole(double cost) const {
    double v = std::ceil(cost * (m.scale / static_cast<double>(unit)) * (1 - boundSlack));
    double most = static_cast<double>(m.pieces) * (m.scale / static_cast<double>(unit));
    return v <= 0 ? 0 : v >= most ? static_cast<std::int64_t>(most) : static_cast<std::int64_t>(v);
  }

  // Bars on hand worth at most their room in units of cost, the bars bought
  // their price: the lengths of the pieces bound every purchase from below.
  double trivial() const {
    const Problem& p = m.problem;
    double worth = 0;
    for (std::size_t i = 0; i < p.cost.size(); ++i)
      worth += static_cast<double>(p.cost[i]) * static_cast<double>(p.demand[i]);
    for (std::size_t j = 0; j < p.stock.size(); ++j)
      for (const Tier& t : m.tiers[j])
        if (t.cost == 0)
          worth -= static_cast<double>(p.room(p.stock[j])) * static_cast<double>(t.limit);
    double least = -1;
    for (std::size_t j = 0; j < p.stock.size(); ++j)
      if (p.stock[j].buyable) {
        double c = worth / static_cast<double>(p.room(p.stock[j])) * m.tiers[j].front().cost;
        least = least < 0 ? c : std::min(least, c);
      }
    return std::max(least, 0.0);
  }

  units bound() const { return roundUpCost(m.problem, times(bars, unit)); }
};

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

bool priced(const Problem& problem) {
  return std::any_of(problem.stock.begin(), problem.stock.end(),
                     [](const Stock& s) { return s.buyable && s.price; });
}

bool costsApart(const Problem& problem) {
  const Stock* first = nullptr;
  for (const Stock& s : problem.stock) {
    if (!s.buyable)
      continue;
    if (first &&
        static_cast<__int128>(s.cost()) * first->S != static_cast<__int128>(first->cost()) * s.S)
      return true;
    first = first ? first : &s;
  }
  return hasOnHand(problem);
}

units costOfMaterial(const Problem& problem, units material) {
  auto bought = std::find_if(problem.stock.begin(), problem.stock.end(),
                             [](const Stock& s) { return s.buyable; });
  if (costsApart(problem) || bought == problem.stock.end())
    return 0;
  __int128 cost = static_cast<__int128>(material) * bought->cost();
  return roundUpCost(problem, static_cast<units>((cost + bought->S - 1) / bought->S));
}

std::vector<std::int64_t> boughtOf(const Problem& problem, const Solution& solution) {
  std::vector<std::int64_t> bars(problem.stock.size(), 0);
  for (const Use& u : solution)
    bars[static_cast<std::size_t>(u.cut.length)] += u.bars;
  for (std::size_t j = 0; j < bars.size(); ++j)
    bars[j] =
        problem.stock[j].buyable ? std::max<std::int64_t>(bars[j] - problem.stock[j].onHand, 0) : 0;
  return bars;
}

Problem withPurchase(const Problem& problem, const std::vector<std::int64_t>& bars) {
  Problem q = problem;
  // A length bought at no price stays for the taking.
  for (std::size_t j = 0; j < q.stock.size(); ++j)
    if (q.stock[j].buyable && q.stock[j].cost() > 0) {
      q.stock[j].onHand = plus(q.stock[j].onHand, bars[j]);
      q.stock[j].buyable = false;
    }
  return q;
}

Problem atLength(const Problem& problem) {
  Problem q = problem;
  for (Stock& s : q.stock)
    s.price.reset();
  return q;
}

units purchaseBound(const Problem& problem, std::vector<Cut>& pool, units enough, Steps& steps) {
  if (std::none_of(problem.stock.begin(), problem.stock.end(),
                   [](const Stock& s) { return s.buyable; }))
    return 0;
  Purchase buy(problem);
  Master& m = buy.m;
  // Lengths bought at no price alone make every purchase free.
  if (buy.unit == 0)
    return 0;
  buy.bars = buy.whole(buy.trivial());
  auto reached = [&] { return buy.bound() >= enough; };
  if (reached() || !tractable(problem))
    return buy.bound();
  Lp lp(m.rhs, m.atMost, penalty);
  for (const Cut& cut : pool)
    m.addColumns(lp, cut);
  PoolIndex index(pool);
  std::vector<double> value(problem.cost.size(), 0.0);
  const std::vector<std::size_t>& usable = m.usable;
  // The LP optimum lies between the bound and the master's value.
  auto settled = [&](bool solved) {
    return solved && !lp.artificial() &&
           buy.bars >= buy.whole(lp.objective() * (1 + 2 * boundSlack));
  };
  for (;;) {
    bool solved = lp.solve(steps);
    if (settled(solved) || reached())
      break;
    const std::vector<double>& y = lp.duals();
    double worth = 0, ratio = 0;
    for (std::size_t i = 0; i < problem.cost.size(); ++i) {
      int row = m.rowOfCost[i];
      value[i] = row < 0 ? 0 : std::max(0.0, y[static_cast<std::size_t>(row)]);
      worth += value[i] * static_cast<double>(problem.demand[i]);
    }
    std::vector<Packing> packings =
        knapsack(value, problem.cost, problem.demand, m.capacities, steps);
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
      const Packing* clear = problem.band() > 0 ? &packings[k + usable.size()] : nullptr;
      for (const Tier& t : m.tiers[j]) {
        // A bar on hand holds at most its knapsack's worth; that is the
        // price of its limit that keeps every such cut from gaining. A
        // bought bar bounds by the most worth it holds per cost.
        double w = t.row >= 0 ? std::max(0.0, -y[static_cast<std::size_t>(t.row)]) : 0;
        if (t.cost == 0)
          worth -= p.upper * static_cast<double>(t.limit);
        else
          ratio = std::max(ratio, p.upper / t.cost);
        if (p.value - w > threshold(t.cost))
          offer(j, p);
        if (clear && clear->value - w > threshold(t.cost))
          offer(j, *clear);
        priced = priced || p.upper - w > threshold(t.cost);
      }
    }
    // Scaled so a bought bar holds at most its cost, the prices bound the
    // relaxation even before the LP is optimal.
    if (ratio > 0 && worth > 0)
      buy.bars = std::max(buy.bars, buy.whole(worth / ratio));
    bool done = (solved && !priced) || settled(solved);
    if (done || found.empty() || reached() || steps.spent())
      break;
    for (Cut& cut : found) {
      m.addColumns(lp, cut);
      index.add(std::move(cut));
    }
  }
  return buy.bound();
}

} // namespace qz::solver

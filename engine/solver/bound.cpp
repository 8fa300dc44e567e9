#include "bound.hpp"

#include "clamped.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qz::solver {

namespace {

// Classes of totals examined when rounding up, in steps of the lengths'
// greatest common divisor: whole-millimetre lengths of a 6 m bar make 6000.
// Each class costs a pass per bar length and power of two, so beyond this the
// rounding falls back to that divisor, a weaker but still valid bound.
constexpr units roundingReach = 1 << 16;
// The share of a bound given up to rounding noise before it is rounded up to
// whole bars: the noise of sums over a few dozen doubles is near 1e-15 of
// them, and a bound that lands on a total of whole bars must stay there.
constexpr double boundSlack = 1e-9;

} // namespace

units trivialBound(const Problem& problem) {
  units sum = 0;
  for (std::size_t i = 0; i < problem.cost.size(); ++i)
    sum = plus(sum, times(problem.demand[i], problem.cost[i]));
  return sum;
}

namespace {

// The least total of bars on hand in each class of totals modulo the bought
// length D; unreachable classes hold -1.
std::vector<units> leastByResidue(const Problem& problem, units D, units g) {
  auto classes = static_cast<std::size_t>(D / g);
  std::vector<units> least(classes, -1), next;
  least[0] = 0;
  std::int64_t pieces = 0;
  for (std::int64_t d : problem.demand)
    pieces = plus(pieces, d);
  for (const Stock& s : problem.stock) {
    if (s.buyable)
      continue;
    // Beyond this many bars the classes repeat, each time at a greater total.
    auto period =
        static_cast<std::int64_t>(classes / std::gcd(classes, static_cast<std::size_t>(s.S / g)));
    // A packing cuts at least one piece from every bar.
    std::int64_t left = std::min({s.limit(), pieces, period - 1});
    // Bounded counts as sums of powers of two, each taken once or not.
    for (std::int64_t k = 1; left > 0; k *= 2) {
      std::int64_t take = std::min(k, left);
      left -= take;
      units add = take * s.S;
      auto shift = static_cast<std::size_t>((add / g) % static_cast<units>(classes));
      next = least;
      for (std::size_t r = 0; r < classes; ++r) {
        if (least[r] < 0)
          continue;
        std::size_t to = (r + shift) % classes;
        if (next[to] < 0 || least[r] + add < next[to])
          next[to] = least[r] + add;
      }
      least.swap(next);
    }
  }
  return least;
}

// Without a length to buy, or with several: the totals that the bars reach, up to
// least plus the longest bar, since every total at or above least is one bar
// more than a total below it.
units reachable(const Problem& problem, units least, units g, units fallback) {
  units reach = least / g + 1 + problem.stock.back().S / g;
  if (reach > roundingReach)
    return fallback;
  std::vector<char> can(static_cast<std::size_t>(reach) + 1, 0);
  can[0] = 1;
  std::int64_t pieces = 0;
  for (std::int64_t d : problem.demand)
    pieces = plus(pieces, d);
  for (const Stock& s : problem.stock) {
    units w = s.S / g;
    std::int64_t left = std::min({s.limit(), pieces, reach / w});
    for (std::int64_t k = 1; left > 0; k *= 2) {
      std::int64_t take = std::min(k, left);
      left -= take;
      units step = take * w;
      for (units t = reach; t >= step; --t)
        if (can[static_cast<std::size_t>(t - step)])
          can[static_cast<std::size_t>(t)] = 1;
    }
  }
  for (units t = (least + g - 1) / g; t <= reach; ++t)
    if (can[static_cast<std::size_t>(t)])
      return t * g;
  return fallback;
}

} // namespace

units roundUp(const Problem& problem, units least) {
  // The bars every packing must cut are part of every total; the others
  // round as usual.
  units base = 0;
  for (const Stock& s : problem.stock)
    base = plus(base, times(s.least, s.S));
  if (base > 0) {
    Problem rest = problem;
    for (Stock& s : rest.stock) {
      s.onHand = std::max<std::int64_t>(s.onHand - s.least, 0);
      s.least = 0;
    }
    return plus(base, roundUp(rest, least - base));
  }
  if (least <= 0 || problem.stock.empty())
    return std::max<units>(least, 0);
  units g = 0;
  for (const Stock& s : problem.stock)
    g = std::gcd(g, s.S);
  units fallback = least % g == 0 ? least : (least / g + 1) * g;
  auto bought = std::find_if(problem.stock.begin(), problem.stock.end(),
                             [](const Stock& s) { return s.buyable; });
  // Several lengths bought at will reach totals of their own mixes.
  if (bought == problem.stock.end() || std::count_if(problem.stock.begin(), problem.stock.end(),
                                                     [](const Stock& s) { return s.buyable; }) > 1)
    return reachable(problem, least, g, fallback);
  units D = bought->S;
  if (D / g > roundingReach)
    return fallback;
  // Bought bars add D at will: in each class modulo D the best total is the
  // least total on hand, topped up with bought bars to least if below it.
  std::vector<units> onHand = leastByResidue(problem, D, g);
  units best = -1;
  for (std::size_t r = 0; r < onHand.size(); ++r) {
    if (onHand[r] < 0)
      continue;
    units t = onHand[r];
    if (t < least)
      t += (least - t + D - 1) / D * D;
    if (best < 0 || t < best)
      best = t;
  }
  return best < 0 ? fallback : best;
}

units wholeBound(const Problem& problem, double lower) {
  double v = std::ceil(lower * (1 - boundSlack));
  return roundUp(problem, v <= 0 ? 0 : static_cast<units>(v));
}

units roundUpCost(const Problem& problem, units least) {
  units g = 0, most = 0;
  for (const Stock& s : problem.stock)
    if (s.buyable) {
      g = std::gcd(g, s.cost());
      most = std::max(most, s.cost());
    }
  if (least <= 0 || g == 0)
    return std::max<units>(least, 0);
  units fallback = least % g == 0 ? least : (least / g + 1) * g;
  units reach = least / g + 1 + most / g;
  if (reach > roundingReach)
    return fallback;
  std::vector<char> can(static_cast<std::size_t>(reach) + 1, 0);
  can[0] = 1;
  for (const Stock& s : problem.stock) {
    if (!s.buyable || s.cost() == 0)
      continue;
    auto w = static_cast<std::size_t>(s.cost() / g);
    for (std::size_t t = w; t < can.size(); ++t)
      can[t] = can[t] | can[t - w];
  }
  for (units t = (least + g - 1) / g; t <= reach; ++t)
    if (can[static_cast<std::size_t>(t)])
      return t * g;
  return fallback;
}

units costBound(const Problem& problem) {
  units pieces = trivialBound(problem);
  if (problem.lost() == 0 || problem.stock.empty())
    return roundUp(problem, pieces);
  units room = problem.room(problem.stock.back());
  units bars = pieces / room + (pieces % room != 0 ? 1 : 0);
  return roundUp(problem, plus(pieces, times(bars, problem.lost())));
}

} // namespace qz::solver

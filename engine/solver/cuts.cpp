#include "cuts.hpp"

#include "bound.hpp"
#include "clamped.hpp"
#include "lp.hpp"
#include "master.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace qz::solver {

namespace {

// Rounds of separation, and cuts added in each: the triplets of a non-IRUP
// gadget close within a few rounds of a dozen.
constexpr int rounds = 12;
constexpr std::size_t cutsPerRound = 24;
// A cut is violated when its bars exceed its bound by this: less is noise.
constexpr double violation = 1e-6;
constexpr double gainTolerance = 1e-9;
constexpr double penalty = 16;
// Cells of the tables that bound pricing: a few megabytes.
constexpr units tableLimit = 1 << 21;

struct Triple {
  std::size_t i, j, k; // piece costs
  std::int64_t bound;  // half their demand, rounded down
};

// How many bars of a cut a cut of the bar counts: half its pieces among the
// three, rounded down.
std::int64_t half(const Triple& t, const std::vector<std::int64_t>& count) {
  return (count[t.i] + count[t.j] + count[t.k]) / 2;
}

// The most a bar of one capacity is worth at the pieces' prices, less each
// cut's price for every two of its pieces it holds: a depth-first search
// bounded by the knapsack without the cuts, whose prices only take.
struct Pricing {
  const Problem& problem;
  const std::vector<double>& value;
  const std::vector<Triple>& triples;
  const std::vector<double>& charge;            // per cut, what it takes (>= 0)
  std::vector<std::vector<std::size_t>> within; // per piece cost, its cuts
  std::vector<std::size_t> order;               // worthwhile costs, best per length first
  std::vector<std::int64_t> count, inCut, bestCount;
  double best = 0;
  bool cut = false;
  Steps& steps;

  // rest: the tables' memory, kept from one pricing to the next.
  Pricing(const Problem& p, const std::vector<double>& v, const std::vector<Triple>& t,
          const std::vector<double>& c, units room, std::vector<std::vector<double>>& rest,
          Steps& s)
      : problem(p), value(v), triples(t), charge(c), within(p.cost.size()), count(p.cost.size(), 0),
        inCut(t.size(), 0), steps(s), rest(rest) {
    for (std::size_t c = 0; c < t.size(); ++c)
      for (std::size_t i : {t[c].i, t[c].j, t[c].k})
        within[i].push_back(c);
    for (std::size_t i = 0; i < p.cost.size(); ++i)
      if (v[i] > 0 && p.demand[i] > 0)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return v[a] * static_cast<double>(p.cost[b]) > v[b] * static_cast<double>(p.cost[a]);
    });
    tabulate(room);
  }

  // A bound on what the pieces from position k on are worth in a room,
  // without the cuts: per position a table over rooms in steps, the last
  // position's first. The steps are the costs' greatest common divisor,
  // or where that makes too large a table coarser ones, each cost counted
  // as the whole steps in it, which only lets more pieces in.
  units step = 1;
  bool tabled = false;
  std::vector<std::vector<double>>& rest;

  void tabulate(units room) {
    tabled = false;
    step = 0;
    for (std::size_t i : order)
      step = std::gcd(step, problem.cost[i]);
    auto positions = static_cast<units>(order.size() + 1);
    step = std::max({step, units{1}, room * positions / tableLimit + 1});
    auto cells = static_cast<std::size_t>(room / step) + 1;
    rest.resize(order.size() + 1);
    rest.back().assign(cells, 0.0);
    for (std::size_t k = order.size(); k-- > 0;) {
      std::size_t i = order[k];
      auto w = static_cast<std::size_t>(problem.cost[i] / step);
      std::vector<double>& here = rest[k];
      here = rest[k + 1];
      // Counts as sums of powers of two, each taken once or not.
      for (std::int64_t left = problem.demand[i], n = 1; left > 0; n *= 2) {
        std::int64_t take = std::min(n, left);
        left -= take;
        double v = value[i] * static_cast<double>(take);
        std::size_t span = w * static_cast<std::size_t>(take);
        for (std::size_t r = cells; r-- > span;)
          here[r] = std::max(here[r], here[r - span] + v);
        if (!steps.spend(static_cast<std::int64_t>(cells)))
          return;
      }
    }
    tabled = true;
  }

  // Where the table could not be finished, the fractional fill bounds.
  double fill(std::size_t k, units room) const {
    if (tabled)
      return rest[k][static_cast<std::size_t>(room / step)];
    double v = 0;
    for (; k < order.size() && room > 0; ++k) {
      std::size_t i = order[k];
      units w = problem.cost[i] * problem.demand[i];
      if (w <= room) {
        room -= w;
        v += value[i] * static_cast<double>(problem.demand[i]);
      } else {
        v += value[i] * static_cast<double>(room) / static_cast<double>(problem.cost[i]);
        room = 0;
      }
    }
    return v;
  }

  // What n more of piece i take in cut charges.
  double charged(std::size_t i, std::int64_t n) const {
    double c = 0;
    for (std::size_t t : within[i])
      c += charge[t] * static_cast<double>((inCut[t] + n) / 2 - inCut[t] / 2);
    return c;
  }

  void go(std::size_t k, units room, double worth) {
    if (cut)
      return;
    if (!steps.spend(1)) {
      cut = true;
      return;
    }
    if (worth > best) {
      best = worth;
      bestCount = count;
    }
    if (k == order.size() || worth + fill(k, room) <= best * (1 + gainTolerance))
      return;
    std::size_t i = order[k];
    std::int64_t top = std::min(problem.demand[i], room / problem.cost[i]);
    for (std::int64_t n = top; n >= 0 && !cut; --n) {
      double w = worth + value[i] * static_cast<double>(n) - charged(i, n);
      count[i] = n;
      for (std::size_t t : within[i])
        inCut[t] += n;
      go(k + 1, room - n * problem.cost[i], w);
      for (std::size_t t : within[i])
        inCut[t] -= n;
    }
    count[i] = 0;
  }

  // The best cut of a bar of this room, and a bound on its worth: the
  // best's where the search finished, else the fill without the cuts.
  std::pair<std::vector<std::int64_t>, double> run(units room) {
    best = 0;
    bestCount.assign(problem.cost.size(), 0);
    cut = steps.spent();
    go(0, room, 0);
    return {bestCount, cut ? std::max(best, fill(0, room)) : best};
  }
};

// The cuts most violated by the LP's bars x over cuts, from the threes that
// some bar of the solution holds two of.
std::vector<Triple> separate(const Problem& problem, const std::vector<Cut>& cuts,
                             const std::vector<double>& x, const std::vector<Triple>& known,
                             Steps& steps) {
  std::vector<std::size_t> support;
  for (std::size_t p = 0; p < x.size(); ++p)
    if (x[p] > violation)
      support.push_back(p);
  std::map<std::array<std::size_t, 3>, double> candidates;
  for (const Triple& t : known)
    candidates[{t.i, t.j, t.k}] = -1;
  const std::size_t n = problem.cost.size();
  for (std::size_t p : support) {
    std::vector<std::size_t> held;
    for (std::size_t i = 0; i < n; ++i)
      if (cuts[p].count[i] > 0)
        held.push_back(i);
    for (std::size_t a = 0; a < held.size(); ++a)
      for (std::size_t b = a + 1; b < held.size(); ++b)
        for (std::size_t k = 0; k < n; ++k) {
          if (k == held[a] || k == held[b] || problem.demand[k] == 0)
            continue;
          std::array<std::size_t, 3> key{held[a], held[b], k};
          std::sort(key.begin(), key.end());
          if (candidates.count(key))
            continue;
          if (!steps.spend(static_cast<std::int64_t>(support.size())))
            return {};
          Triple t{key[0], key[1], key[2],
                   (problem.demand[key[0]] + problem.demand[key[1]] + problem.demand[key[2]]) / 2};
          double lhs = 0;
          for (std::size_t q : support)
            lhs += x[q] * static_cast<double>(half(t, cuts[q].count));
          candidates[key] = lhs - static_cast<double>(t.bound);
        }
  }
  std::vector<std::pair<double, Triple>> violated;
  for (const auto& [key, by] : candidates)
    if (by > violation)
      violated.push_back(
          {by,
           {key[0], key[1], key[2],
            (problem.demand[key[0]] + problem.demand[key[1]] + problem.demand[key[2]]) / 2}});
  std::stable_sort(violated.begin(), violated.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Triple> out;
  for (std::size_t c = 0; c < violated.size() && c < cutsPerRound; ++c)
    out.push_back(violated[c].second);
  return out;
}

} // namespace

units cutBound(const Problem& problem, units bound, units used, std::vector<Cut> start,
               Steps& steps) {
  if (bound >= used || problem.stock.empty() ||
      std::any_of(problem.stock.begin(), problem.stock.end(),
                  [](const Stock& s) { return s.least > 0; }))
    return std::min(bound, used);
  Master m(problem, Goal::material);
  std::vector<Triple> triples;
  std::vector<Cut> cuts = std::move(start);
  std::vector<std::vector<double>> tables;
  PoolIndex index(cuts);
  for (int round = 0; round < rounds && bound < used && !steps.spent(); ++round) {
    std::vector<double> rhs = m.rhs;
    std::vector<bool> atMost = m.atMost;
    const std::size_t first = rhs.size();
    for (const Triple& t : triples) {
      rhs.push_back(static_cast<double>(t.bound));
      atMost.push_back(true);
    }
    Lp lp(rhs, atMost, penalty);
    std::vector<int> columnOf;
    auto addColumn = [&](const Cut& cut) {
      std::vector<Lp::Entry> entries = m.entries(cut, m.tier(static_cast<std::size_t>(cut.length)));
      for (std::size_t c = 0; c < triples.size(); ++c)
        if (std::int64_t f = half(triples[c], cut.count); f > 0)
          entries.push_back({static_cast<int>(first + c), static_cast<double>(f)});
      columnOf.push_back(lp.addColumn(m.tier(static_cast<std::size_t>(cut.length)).cost, entries));
    };
    for (const Cut& cut : cuts)
      addColumn(cut);
    std::vector<double> value(problem.cost.size(), 0.0), charge(triples.size(), 0.0);
    for (;;) {
      bool solved = lp.solve(steps);
      const std::vector<double>& y = lp.duals();
      double worth = 0, ratio = 1;
      for (std::size_t i = 0; i < problem.cost.size(); ++i) {
        int row = m.rowOfCost[i];
        value[i] = row < 0 ? 0 : std::max(0.0, y[static_cast<std::size_t>(row)]);
        worth += value[i] * static_cast<double>(problem.demand[i]);
      }
      for (std::size_t c = 0; c < triples.size(); ++c) {
        charge[c] = std::max(0.0, -y[first + c]);
        worth -= charge[c] * static_cast<double>(triples[c].bound);
      }
      units widest = 0;
      for (std::size_t j : m.usable)
        widest = std::max(widest, problem.room(problem.stock[j]));
      Pricing pricing(problem, value, triples, charge, widest, tables, steps);
      std::vector<Cut> found;
      bool priced = false;
      for (std::size_t j : m.usable) {
        const Tier& t = m.tier(j);
        double w = t.row >= 0 ? std::max(0.0, -y[static_cast<std::size_t>(t.row)]) : 0;
        worth -= w * static_cast<double>(t.limit);
        auto [count, upper] = pricing.run(problem.room(problem.stock[j]));
        ratio = std::max(ratio, (upper - w) / t.cost);
        double gain = pricing.best - w;
        Cut cut{static_cast<int>(j), count};
        if (gain > t.cost * (1 + gainTolerance) && problem.takes(cut.length, load(problem, cut)) &&
            !index.contains(cut))
          found.push_back(std::move(cut));
        priced = priced || upper - w > t.cost * (1 + gainTolerance);
      }
      if (!steps.spent())
        bound = std::max(bound, wholeBound(problem, worth / ratio * m.scale));
      if (bound >= used || (solved && !priced) || found.empty() || steps.spent())
        break;
      for (Cut& cut : found) {
        addColumn(cut);
        index.add(std::move(cut));
      }
    }
    if (bound >= used || steps.spent())
      break;
    std::vector<double> x;
    for (std::size_t p = 0; p < cuts.size(); ++p)
      x.push_back(lp.value(columnOf[p]));
    std::vector<Triple> more = separate(problem, cuts, x, triples, steps);
    if (more.empty())
      break;
    triples.insert(triples.end(), more.begin(), more.end());
  }
  return std::min(bound, used);
}

} // namespace qz::solver

#include "repack.hpp"

#include "exact.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <numeric>
#include <utility>

namespace qz::solver {

namespace {

// Pieces of one re-cut beyond which it is skipped: the exhaustive search of
// more than a couple of dozen pieces seldom finishes.
constexpr std::int64_t mostPieces = 24;
// Steps of one re-cut: most finish or fail within far fewer.
constexpr std::int64_t recutSteps = 50'000;
// Steps of filling one bar from the pieces of two.
constexpr std::int64_t fillSteps = 20'000;
// Steps of filling two bars jointly where filling one first does not pay.
constexpr std::int64_t jointSteps = 20'000;

// The room a bar's pieces leave.
units remnant(const Problem& problem, const Cut& cut) {
  return problem.room(cut.length) - load(problem, cut);
}

// The bars of a solution one by one, those with the most remnant first.
std::vector<Cut> barsOf(const Problem& problem, const Solution& solution) {
  std::vector<Cut> bars;
  for (const Use& u : solution)
    for (std::int64_t b = 0; b < u.bars; ++b)
      bars.push_back(u.cut);
  std::stable_sort(bars.begin(), bars.end(), [&](const Cut& a, const Cut& b) {
    return remnant(problem, a) > remnant(problem, b);
  });
  return bars;
}

Solution solutionOf(const std::vector<Cut>& bars) {
  Solution s;
  for (const Cut& c : bars) {
    auto same = std::find_if(s.begin(), s.end(), [&](const Use& u) { return u.cut == c; });
    if (same != s.end())
      ++same->bars;
    else
      s.push_back({c, 1});
  }
  return s;
}

// The pieces of the chosen bars as a problem of their costs alone, and
// every bar on hand that the rest of the packing leaves; classes maps its
// costs to the whole problem's.
struct Part {
  Problem problem;
  std::vector<std::size_t> classes;
};
Part recut(const Problem& problem, const std::vector<Cut>& bars,
           const std::vector<std::size_t>& chosen) {
  std::vector<std::int64_t> demand(problem.cost.size(), 0), kept(problem.stock.size(), 0);
  for (const Cut& c : bars)
    ++kept[static_cast<std::size_t>(c.length)];
  for (std::size_t k : chosen) {
    --kept[static_cast<std::size_t>(bars[k].length)];
    for (std::size_t i = 0; i < demand.size(); ++i)
      demand[i] += bars[k].count[i];
  }
  Part part{{{}, {}, problem.stock}, {}};
  part.problem.saw = problem.saw;
  for (std::size_t i = 0; i < demand.size(); ++i)
    if (demand[i] > 0) {
      part.problem.cost.push_back(problem.cost[i]);
      part.problem.demand.push_back(demand[i]);
      part.classes.push_back(i);
    }
  for (std::size_t j = 0; j < problem.stock.size(); ++j)
    part.problem.stock[j].onHand = std::max<std::int64_t>(problem.stock[j].onHand - kept[j], 0);
  return part;
}

// The fillings of a bar from the pieces counted in have, as counts per
// cost, most of each cost first; only the costs present are branched on.
// The visitor cuts branches where its bound leaves no hope (hopeful), counts
// a step for each branch it enters, and takes each whole filling (leaf).
// Both visitors' bounds only fall as fewer of a cost are taken and their
// best only grows, so a count the bound cuts off cuts off all smaller ones.
struct Fillings {
  const Problem& problem;
  const std::vector<std::int64_t>& have;
  std::vector<std::size_t> present;
  std::vector<std::int64_t> count;
  units total = 0; // of every piece in have

  Fillings(const Problem& p, const std::vector<std::int64_t>& h)
      : problem(p), have(h), count(h.size(), 0) {
    for (std::size_t i = 0; i < h.size(); ++i)
      if (h[i] > 0) {
        present.push_back(i);
        total += h[i] * p.cost[i];
      }
  }

  template <class Visitor> void walk(units room, Visitor& v) { go(0, room, 0, total, v); }

  // False when the bound cut the branch off.
  template <class Visitor> bool go(std::size_t k, units room, units load, units rest, Visitor& v) {
    if (!v.hopeful(load, room, rest))
      return false;
    if (!v.steps.spend(1))
      return true;
    if (k == present.size()) {
      v.leaf(count, load);
      return true;
    }
    std::size_t i = present[k];
    units c = problem.cost[i];
    for (std::int64_t n = std::min(have[i], room / c); n >= 0; --n) {
      count[i] = n;
      if (!go(k + 1, room - n * c, load + n * c, rest - have[i] * c, v))
        break;
    }
    count[i] = 0;
    return true;
  }
};

// The pieces of have that taken leaves.
std::vector<std::int64_t> left(const std::vector<std::int64_t>& have,
                               const std::vector<std::int64_t>& taken) {
  std::vector<std::int64_t> rest(have.size());
  for (std::size_t i = 0; i < have.size(); ++i)
    rest[i] = have[i] - taken[i];
  return rest;
}

struct Filling {
  std::vector<std::int64_t> best;
  units bestLoad = -1;
};

// The fullest filling of a bar of length room from the pieces counted in have.
Filling fullest(const Problem& problem, const std::vector<std::int64_t>& have, units room,
                Steps& steps) {
  struct Visitor {
    Steps& steps;
    Filling f;
    bool hopeful(units load, units room, units rest) const {
      return f.bestLoad != load + room && load + std::min(room, rest) > f.bestLoad;
    }
    void leaf(const std::vector<std::int64_t>& count, units load) {
      // Assigned in place: a search improves on its best many times.
      f.best = count;
      f.bestLoad = load;
    }
  } v{steps, {}};
  Fillings(problem, have).walk(room, v);
  return std::move(v.f);
}

// The bar that lacks the least remnant to be cut from the next shorter
// length still to be had, or to be dropped: where gathering pays soonest
// once the bar with the most remnant is stuck, as it is when no shorter
// length is left for it.
std::size_t nearest(const Problem& problem, const std::vector<Cut>& bars) {
  std::vector<std::int64_t> used(problem.stock.size(), 0);
  for (const Cut& c : bars)
    ++used[static_cast<std::size_t>(c.length)];
  std::size_t best = 0;
  units least = std::numeric_limits<units>::max();
  for (std::size_t k = 0; k < bars.size(); ++k) {
    auto own = static_cast<std::size_t>(bars[k].length);
    units lack = load(problem, bars[k]);
    for (std::size_t j = own; j-- > 0;)
      if (used[j] < problem.stock[j].limit()) {
        lack = std::min(lack, problem.room(problem.stock[own]) - problem.room(problem.stock[j]) -
                                  remnant(problem, bars[k]));
        break;
      }
    if (lack < least) {
      least = lack;
      best = k;
    }
  }
  return best;
}

// Moves pieces between the first bar and each other bar with remnant so
// the other is as full as it can be: the material stays, the remnant
// gathers in the first bar, where a re-cut can remove it. False when
// nothing moves.
bool gather(const Problem& problem, std::vector<Cut>& bars, Steps& steps) {
  bool moved = false;
  for (std::size_t k = 1; k < bars.size() && !bars.empty() && !steps.spent(); ++k) {
    if (remnant(problem, bars[k]) <= 0)
      continue;
    std::vector<std::int64_t> have(problem.cost.size());
    for (std::size_t i = 0; i < have.size(); ++i)
      have[i] = bars[0].count[i] + bars[k].count[i];
    units room = problem.room(bars[k].length);
    Filling f = steps.within(fillSteps, [&](Steps& s) { return fullest(problem, have, room, s); });
    if (f.bestLoad <= load(problem, bars[k]))
      continue;
    for (std::size_t i = 0; i < have.size(); ++i)
      bars[0].count[i] = have[i] - f.best[i];
    bars[k].count = f.best;
    moved = true;
    if (load(problem, bars[0]) == 0) {
      bars.erase(bars.begin());
      break;
    }
  }
  return moved;
}

// For each bar, the first bar cut alike.
std::vector<std::size_t> firstAlike(const std::vector<Cut>& bars) {
  std::map<std::pair<int, std::vector<std::int64_t>>, std::size_t> seen;
  std::vector<std::size_t> first;
  for (std::size_t k = 0; k < bars.size(); ++k)
    first.push_back(seen.try_emplace({bars[k].length, bars[k].count}, k).first->second);
  return first;
}

// The fullest filling of bar a, then of bar b from what is left, out of
// the pieces counted in have; the fillings as counts, their loads summed.
struct TwoFills {
  std::vector<std::int64_t> a, b;
  units load = -1;
};
TwoFills fillTwo(const Problem& problem, const std::vector<std::int64_t>& have, units a, units b,
                 Steps& steps) {
  Filling f = fullest(problem, have, a, steps);
  if (f.bestLoad < 0)
    return {};
  Filling g = fullest(problem, left(have, f.best), b, steps);
  if (g.bestLoad < 0)
    return {};
  return {f.best, g.best, f.bestLoad + g.bestLoad};
}

// The fullest joint filling of bars a and b out of the pieces counted in
// have, better than floor: every filling of a, each with the fullest
// filling of b from what it leaves. Finds what filling a first misses,
// where a less full a leaves b the pieces to fill up.
TwoFills fillJointly(const Problem& problem, const std::vector<std::int64_t>& have, units a,
                     units b, TwoFills floor, Steps& steps) {
  Fillings first(problem, have);
  struct Visitor {
    const Problem& problem;
    const std::vector<std::int64_t>& have;
    units b, total;
    Steps& steps;
    TwoFills best;
    bool hopeful(units load, units room, units rest) const {
      return std::min(load + std::min(room, rest) + b, total) > best.load;
    }
    std::vector<std::int64_t> rest; // of have once count is taken; kept across leaves
    void leaf(const std::vector<std::int64_t>& count, units load) {
      for (std::size_t i = 0; i < have.size(); ++i)
        rest[i] = have[i] - count[i];
      Filling g = fullest(problem, rest, b, steps);
      if (g.bestLoad >= 0 && load + g.bestLoad > best.load) {
        best.a = count;
        best.b = std::move(g.best);
        best.load = load + g.bestLoad;
      }
    }
  } v{problem,
      have,
      b,
      first.total,
      steps,
      std::move(floor),
      std::vector<std::int64_t>(have.size())};
  first.walk(a, v);
  return std::move(v.best);
}

// Moves pieces among the first bar and two others so that the two are as
// full as they can be, the first bar taking the rest: the remnant of two
// bars flows into the first where neither alone can fill up from it. False
// when the first bar's load falls with no two bars.
bool gatherTwo(const Problem& problem, std::vector<Cut>& bars, Steps& steps) {
  bool moved = false;
  std::vector<std::size_t> first = firstAlike(bars);
  std::size_t since = 1; // bars before this one were tried with another first bar
  for (std::size_t k = 1; k < bars.size() && !steps.spent(); ++k) {
    if (remnant(problem, bars[k]) <= 0 || (first[k] < k && first[k] >= since))
      continue;
    std::vector<char> tried(bars.size(), 0);
    for (std::size_t m = 1; m < bars.size() && !steps.spent(); ++m) {
      // Pairs of bars with remnant are tried once, either bar filled first.
      if (m == k || (m < k && remnant(problem, bars[m]) > 0) || tried[first[m]])
        continue;
      tried[first[m]] = 1;
      std::vector<std::int64_t> have(problem.cost.size());
      for (std::size_t i = 0; i < have.size(); ++i)
        have[i] = bars[0].count[i] + bars[k].count[i] + bars[m].count[i];
      units Sk = problem.room(bars[k].length);
      units Sm = problem.room(bars[m].length);
      auto fills = steps.within(2 * fillSteps, [&](Steps& s) {
        return std::pair{fillTwo(problem, have, Sk, Sm, s), fillTwo(problem, have, Sm, Sk, s)};
      });
      TwoFills one = std::move(fills.first), two = std::move(fills.second);
      if (two.load > one.load) {
        std::swap(two.a, two.b);
        one = std::move(two);
      }
      if (one.load <= load(problem, bars[k]) + load(problem, bars[m])) {
        one = steps.within(jointSteps, [&](Steps& s) {
          return fillJointly(problem, have, Sk, Sm, std::move(one), s);
        });
      }
      if (one.load <= load(problem, bars[k]) + load(problem, bars[m]))
        continue;
      for (std::size_t i = 0; i < have.size(); ++i)
        bars[0].count[i] = have[i] - one.a[i] - one.b[i];
      bars[k].count = one.a;
      bars[m].count = one.b;
      moved = true;
      // A bar left empty is a bar less.
      if (std::erase_if(bars, [&](const Cut& c) { return load(problem, c) == 0; }) > 0)
        return true;
      first = firstAlike(bars);
      since = k + 1;
      break;
    }
  }
  return moved;
}

// Re-cuts the chosen bars into less material; false when that fails.
bool recutInto(const Problem& problem, std::vector<Cut>& bars,
               const std::vector<std::size_t>& chosen, Steps& steps) {
  // Less material is shorter by a multiple of the lengths' common divisor,
  // so the bars' remnant must hold at least that much.
  units step = 0, spare = 0;
  for (const Stock& s : problem.stock)
    step = std::gcd(step, s.S);
  for (std::size_t c : chosen)
    spare += remnant(problem, bars[c]);
  if (spare < step)
    return false;
  Part part = recut(problem, bars, chosen);
  const std::vector<std::int64_t>& demand = part.problem.demand;
  if (std::accumulate(demand.begin(), demand.end(), std::int64_t{0}) > mostPieces)
    return false;
  units freed = 0;
  for (std::size_t c : chosen)
    freed += problem.stock[static_cast<std::size_t>(bars[c].length)].S;
  Exhaustion e =
      steps.within(recutSteps, [&](Steps& s) { return exhaust(part.problem, freed, s); });
  if (!e.found)
    return false;
  std::vector<Cut> next;
  for (std::size_t c = 0; c < bars.size(); ++c)
    if (std::find(chosen.begin(), chosen.end(), c) == chosen.end())
      next.push_back(bars[c]);
  for (const Use& u : *e.found) {
    Cut cut{u.cut.length, std::vector<std::int64_t>(problem.cost.size(), 0)};
    for (std::size_t i = 0; i < part.classes.size(); ++i)
      cut.count[part.classes[i]] = u.cut.count[i];
    for (std::int64_t b = 0; b < u.bars; ++b)
      next.push_back(cut);
  }
  bars = std::move(next);
  return true;
}

// Re-cuts the first bar together with each other bar, or
// with each two other bars, into less material; false when none does. Bars
// cut alike are tried once.
bool recutAny(const Problem& problem, std::vector<Cut>& bars, std::size_t partners, Steps& steps) {
  std::vector<std::size_t> others;
  for (std::size_t k = 1; k < bars.size(); ++k)
    if (std::none_of(others.begin(), others.end(),
                     [&](std::size_t o) { return bars[o] == bars[k]; }))
      others.push_back(k);
  for (std::size_t a = 0; a < others.size() && !steps.spent(); ++a) {
    if (partners == 1 && recutInto(problem, bars, {0, others[a]}, steps))
      return true;
    for (std::size_t b = a + 1; partners == 2 && b < others.size() && !steps.spent(); ++b)
      if (recutInto(problem, bars, {0, others[a], others[b]}, steps))
        return true;
  }
  return false;
}

} // namespace

void repack(const Problem& problem, units bound, Solution& best, Steps& steps) {
  // A code of thousands of lengths spends its steps before: its bars one by
  // one would take hundreds of megabytes.
  if (steps.spent())
    return;
  std::vector<Cut> bars = barsOf(problem, best);
  Rank bestRank = rank(problem, best);
  // The bar with the most remnant leads; once it is stuck, the bar nearest
  // to a shorter length does.
  bool nearFirst = false;
  while (bestRank.material > bound && !steps.spent()) {
    if (nearFirst)
      std::rotate(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(nearest(problem, bars)),
                  bars.end());
    // Gathering is cheap, and after it one other bar may do.
    if (!recutAny(problem, bars, 1, steps) && !gather(problem, bars, steps) &&
        !gatherTwo(problem, bars, steps) && !recutAny(problem, bars, 2, steps)) {
      if (nearFirst)
        return;
      nearFirst = true;
      continue;
    }
    Solution s = solutionOf(bars);
    if (!valid(problem, s))
      return;
    if (Rank r = rank(problem, s); r < bestRank) {
      best = s;
      bestRank = r;
    }
    bars = barsOf(problem, s);
  }
}

} // namespace qz::solver

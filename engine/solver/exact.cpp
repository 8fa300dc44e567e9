#include "exact.hpp"

#include "clamped.hpp"

#include <algorithm>

namespace qz::solver {

namespace {

// Bar by bar: each next bar holds the longest piece left, so the bars come
// in one order only, and holds as much as fits of what is left, since moving
// a piece that fits from a later bar into it never adds material.
struct Exhauster {
  const Problem& problem;
  Steps& steps;
  units below;
  std::vector<std::int64_t> left, used;
  Solution bars;
  std::optional<Solution> found;
  units material = 0, costLeft = 0;
  bool cut = false;

  void go() {
    if (cut)
      return;
    if (!steps.spend(static_cast<std::int64_t>(left.size()) + 1)) {
      cut = true;
      return;
    }
    // What is left needs new bars of at least its cost.
    if (material + costLeft >= below)
      return;
    auto first = static_cast<std::size_t>(
        std::find_if(left.begin(), left.end(), [](std::int64_t n) { return n > 0; }) -
        left.begin());
    if (first == left.size()) {
      found = bars;
      below = material;
      return;
    }
    for (std::size_t j = 0; j < problem.stock.size() && !cut; ++j) {
      const Stock& s = problem.stock[j];
      if (s.S < problem.cost[first] || used[j] >= s.limit())
        continue;
      Cut cut{static_cast<int>(j), std::vector<std::int64_t>(left.size(), 0)};
      ++used[j];
      material += s.S;
      fill(cut, first, s.S, true);
      material -= s.S;
      --used[j];
    }
  }

  // Chooses the count of each cost from i on for the bar being cut.
  void fill(Cut& bar, std::size_t i, units room, bool mustTake) {
    if (cut)
      return;
    // Each choice counts: a bar of many short pieces has thousands of
    // fillings, and a bound the pieces cannot reach tries them all.
    if (!steps.spend(1)) {
      cut = true;
      return;
    }
    if (i == left.size()) {
      for (std::size_t k = 0; k < left.size(); ++k)
        if (left[k] > 0 && problem.cost[k] <= room)
          return; // not as full as it can be
      bars.push_back({bar, 1});
      go();
      bars.pop_back();
      return;
    }
    std::int64_t top = std::min(left[i], room / problem.cost[i]);
    for (std::int64_t n = top; n >= (mustTake ? 1 : 0) && !cut; --n) {
      bar.count[i] = n;
      left[i] -= n;
      costLeft -= n * problem.cost[i];
      fill(bar, i + 1, room - n * problem.cost[i], false);
      costLeft += n * problem.cost[i];
      left[i] += n;
    }
    bar.count[i] = 0;
  }
};

Solution merged(const Solution& bars) {
  Solution s;
  for (const Use& u : bars) {
    auto same = std::find_if(s.begin(), s.end(), [&](const Use& v) { return v.cut == u.cut; });
    if (same != s.end())
      same->bars += u.bars;
    else
      s.push_back(u);
  }
  return s;
}

} // namespace

Exhaustion exhaust(const Problem& problem, units below, Steps& steps) {
  Exhauster e{problem,
              steps,
              below,
              problem.demand,
              std::vector<std::int64_t>(problem.stock.size(), 0),
              {},
              std::nullopt,
              0,
              0};
  for (std::size_t i = 0; i < problem.cost.size(); ++i)
    e.costLeft = plus(e.costLeft, times(problem.demand[i], problem.cost[i]));
  e.go();
  if (e.found)
    e.found = merged(*e.found);
  return {std::move(e.found), !e.cut};
}

} // namespace qz::solver

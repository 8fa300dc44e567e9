#include "exact.hpp"

#include "clamped.hpp"

#include <algorithm>

namespace qz::solver {

namespace {

struct OpenBar {
  int length = 0;
  units room = 0;
  std::vector<std::int64_t> count;
};

struct Exhauster {
  const Problem& problem;
  Steps& steps;
  units below;
  std::vector<std::int64_t> left, used;
  std::vector<OpenBar> bars;
  std::optional<Solution> found;
  units material = 0, costLeft = 0;
  bool cut = false;

  void record() {
    Solution s;
    for (const OpenBar& b : bars) {
      Cut c{b.length, b.count};
      auto same = std::find_if(s.begin(), s.end(), [&](const Use& u) { return u.cut == c; });
      if (same != s.end())
        ++same->bars;
      else
        s.push_back({std::move(c), 1});
    }
    found = std::move(s);
    below = material;
  }

  void go() {
    if (cut || !steps.spend(static_cast<std::int64_t>(bars.size()) + 1)) {
      cut = true;
      return;
    }
    units room = 0;
    for (const OpenBar& b : bars)
      room += b.room;
    // What does not fit the room left needs new bars of at least its cost.
    if (material + std::max<units>(costLeft - room, 0) >= below)
      return;
    auto i = static_cast<std::size_t>(
        std::find_if(left.begin(), left.end(), [](std::int64_t n) { return n > 0; }) -
        left.begin());
    if (i == left.size()) {
      record();
      return;
    }
    units cost = problem.cost[i];
    --left[i];
    costLeft -= cost;
    std::vector<units> tried;
    for (std::size_t b = 0; b < bars.size() && !cut; ++b) {
      if (bars[b].room < cost || std::find(tried.begin(), tried.end(), bars[b].room) != tried.end())
        continue;
      tried.push_back(bars[b].room);
      bars[b].room -= cost;
      ++bars[b].count[i];
      go();
      --bars[b].count[i];
      bars[b].room += cost;
    }
    for (std::size_t j = 0; j < problem.stock.size() && !cut; ++j) {
      const Stock& s = problem.stock[j];
      if (s.S < cost || used[j] >= s.limit())
        continue;
      ++used[j];
      material += s.S;
      bars.push_back({static_cast<int>(j), s.S - cost, std::vector<std::int64_t>(left.size(), 0)});
      ++bars.back().count[i];
      go();
      bars.pop_back();
      material -= s.S;
      --used[j];
    }
    costLeft += cost;
    ++left[i];
  }
};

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
  return {std::move(e.found), !e.cut};
}

} // namespace qz::solver

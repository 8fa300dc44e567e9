#include "scrap.hpp"

#include <numeric>

namespace qz::solver {

namespace {

// Each bar is handled on its own, and every pass tries every piece against
// every bar: beyond this the passes cost more than a plan is worth waiting.
constexpr std::int64_t mostBars = 1000;
constexpr int mostPasses = 20;

struct Bar {
  Cut cut;
  units rem = 0; // the room left
  std::int64_t pieces = 0;
};

std::vector<Bar> barsOf(const Problem& problem, const Solution& solution) {
  std::vector<Bar> bars;
  for (const Use& u : solution) {
    units rem = problem.room(u.cut.length) - load(problem, u.cut);
    std::int64_t pieces = std::accumulate(u.cut.count.begin(), u.cut.count.end(), std::int64_t{0});
    for (std::int64_t k = 0; k < u.bars; ++k)
      bars.push_back({u.cut, rem, pieces});
  }
  return bars;
}

// Moves one piece of cost i from a to another bar where that leaves less
// scrap, both bars still as the saw's terms allow.
bool moveOne(const Problem& problem, std::vector<Bar>& bars, std::size_t a, std::size_t i) {
  // What comes off the saw behind the room left.
  auto offcut = [&](const Bar& bar, units rem) {
    return problem.offcutOf(bar.cut.length, problem.room(bar.cut.length) - rem);
  };
  auto scrap = [&](const Bar& bar, units rem) {
    units length = offcut(bar, rem);
    return length < problem.offcut ? length : 0;
  };
  auto allowed = [&](const Bar& bar, units rem) {
    return problem.takes(bar.cut.length, problem.room(bar.cut.length) - rem);
  };
  units c = problem.cost[i];
  for (std::size_t b = 0; b < bars.size(); ++b) {
    Bar &from = bars[a], &to = bars[b];
    if (b == a || to.rem < c || !allowed(to, to.rem - c) || !allowed(from, from.rem + c) ||
        scrap(from, from.rem + c) + scrap(to, to.rem - c) >=
            scrap(from, from.rem) + scrap(to, to.rem))
      continue;
    --from.cut.count[i], --from.pieces, from.rem += c;
    ++to.cut.count[i], ++to.pieces, to.rem -= c;
    return true;
  }
  return false;
}

bool pass(const Problem& problem, std::vector<Bar>& bars) {
  bool moved = false;
  for (std::size_t a = 0; a < bars.size(); ++a)
    for (std::size_t i = 0; i < problem.cost.size(); ++i)
      while (bars[a].pieces > 1 && bars[a].cut.count[i] > 0 && moveOne(problem, bars, a, i))
        moved = true;
  return moved;
}

} // namespace

void lessScrap(const Problem& problem, Solution& solution) {
  std::int64_t total = 0;
  for (const Use& u : solution)
    total += u.bars;
  if (problem.offcut <= 0 || total > mostBars)
    return;
  std::vector<Bar> bars = barsOf(problem, solution);
  bool moved = false;
  for (int k = 0; k < mostPasses && pass(problem, bars); ++k)
    moved = true;
  if (!moved)
    return;
  Solution fewer;
  for (const Bar& bar : bars)
    merge(fewer, {{bar.cut, 1}});
  solution = std::move(fewer);
}

} // namespace qz::solver

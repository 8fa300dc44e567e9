#include "exact.hpp"

#include "clamped.hpp"

#include <algorithm>
#include <limits>

namespace qz::solver {

namespace {

constexpr units none = std::numeric_limits<units>::max();

// Bar by bar: each next bar holds the longest piece left, so the bars come
// in one order only, and holds as much as fits of what is left, since moving
// a piece that fits from a later bar into it never adds material.
//
// The steps count one per cost of every filling tried, as a call per cost
// would. Where no filling of the rest of a bar can leave it full, the
// fillings are only counted: a piece left before them fits into whatever
// room taking all the rest leaves.
struct Exhauster {
  const Problem& problem;
  Steps& steps;
  units below;
  std::size_t costs;
  std::vector<std::int64_t> left, used;
  // Per bar being cut, one row each: its counts; and per cost, of the
  // pieces left when the bar was begun, the first cost from there with
  // pieces, the cost of those from there, and the steps of trying every
  // filling of them.
  std::vector<std::int64_t> counts;
  std::vector<std::size_t> next;
  std::vector<units> rest;
  std::vector<std::int64_t> every;
  std::vector<int> lengths;
  std::size_t depth = 0; // bars cut so far
  std::optional<Solution> found;
  units material = 0, costLeft = 0;
  bool cut = false;

  Exhauster(const Problem& p, units b, Steps& s)
      : problem(p), steps(s), below(b), costs(p.cost.size()), left(p.demand),
        used(p.stock.size(), 0) {
    for (std::size_t i = 0; i < costs; ++i)
      costLeft = plus(costLeft, times(p.demand[i], p.cost[i]));
  }

  void go() {
    if (cut)
      return;
    if (!steps.spend(static_cast<std::int64_t>(costs) + 1)) {
      cut = true;
      return;
    }
    // What is left needs new bars of at least its cost.
    if (material + costLeft >= below)
      return;
    std::size_t row = depth * (costs + 1);
    if (next.size() < row + costs + 1) {
      next.resize(row + costs + 1);
      rest.resize(row + costs + 1);
      every.resize(row + costs + 1);
      counts.resize((depth + 1) * costs, 0);
      lengths.resize(depth + 1);
    }
    next[row + costs] = costs;
    rest[row + costs] = 0;
    every[row + costs] = 1;
    for (std::size_t i = costs; i-- > 0;) {
      std::size_t j = left[i] > 0 ? i : next[row + i + 1];
      next[row + i] = j;
      rest[row + i] = plus(rest[row + i + 1], times(left[i], problem.cost[i]));
      auto chain = static_cast<std::int64_t>(j - i) + 1;
      every[row + i] = j == costs ? chain : plus(chain, times(left[j] + 1, every[row + j + 1]));
    }
    std::size_t first = next[row];
    if (first == costs) {
      found = solution();
      below = material;
      return;
    }
    for (std::size_t j = 0; j < problem.stock.size() && !cut; ++j) {
      const Stock& s = problem.stock[j];
      if (problem.room(s) < problem.cost[first] || used[j] >= s.limit())
        continue;
      lengths[depth] = static_cast<int>(j);
      ++used[j];
      material += s.S;
      if (steps.spend(1))
        take(first, problem.room(s), true, none);
      else
        cut = true;
      material -= s.S;
      --used[j];
    }
  }

  // Chooses the count of each cost from i on for the bar being cut, room
  // left in it, smallest the cost of the shortest piece left before i.
  void fill(std::size_t i, units room, units smallest) {
    if (cut)
      return;
    std::size_t row = depth * (costs + 1);
    if (room - rest[row + i] >= smallest) {
      count(every[row + i]);
      return;
    }
    const std::size_t* after = &next[row];
    std::size_t j = after[i];
    while (j < costs && problem.cost[j] > room)
      j = after[j + 1];
    if (!steps.spendEach(static_cast<std::int64_t>(j - i) + 1)) {
      cut = true;
      return;
    }
    if (j < costs)
      take(j, room, false, smallest);
    else if (smallest > room) {
      // As full as it can be: on to the next bar.
      ++depth;
      go();
      --depth;
    }
  }

  // Tries every count of cost i the room and the pieces left allow, most
  // first; at least one when mustTake.
  void take(std::size_t i, units room, bool mustTake, units smallest) {
    std::size_t at = depth * costs + i;
    units c = problem.cost[i];
    // No overflow: the pieces left cost less than the material asked for.
    std::int64_t top = left[i] * c <= room ? left[i] : room / c;
    std::int64_t least = mustTake ? 1 : 0;
    // Counts of i up to lowest leave a piece of i with room for it after
    // all the rest: their fillings are only counted.
    std::size_t after = depth * (costs + 1) + i + 1;
    units spare = room - c - rest[after];
    std::int64_t lowest = spare < 0 ? least : std::max(least, std::min(spare / c + 1, left[i]));
    for (std::int64_t n = top; n >= lowest && !cut; --n) {
      counts[at] = n;
      left[i] -= n;
      costLeft -= n * c;
      fill(i + 1, room - n * c, left[i] > 0 ? c : smallest);
      costLeft += n * c;
      left[i] += n;
    }
    counts[at] = 0;
    if (lowest > least && !cut)
      count(times(lowest - least, every[after]));
  }

  void count(std::int64_t n) {
    if (!steps.spendEach(n))
      cut = true;
  }

  Solution solution() const {
    Solution bars;
    for (std::size_t d = 0; d < depth; ++d) {
      auto row = counts.begin() + static_cast<std::ptrdiff_t>(d * costs);
      bars.push_back({{lengths[d], {row, row + static_cast<std::ptrdiff_t>(costs)}}, 1});
    }
    return bars;
  }
};

} // namespace

Exhaustion exhaust(const Problem& problem, units below, Steps& steps) {
  Exhauster e(problem, below, steps);
  e.go();
  if (!e.found)
    return {std::nullopt, !e.cut};
  Solution bars;
  merge(bars, *e.found);
  return {std::move(bars), !e.cut};
}

} // namespace qz::solver

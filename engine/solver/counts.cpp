#include "counts.hpp"

#include "colgen.hpp"
#include "search.hpp"

#include <algorithm>
#include <cmath>

namespace qz::solver {

namespace {

// A count of bars this close to a whole number counts as whole: the
// simplex method leaves values off by rounding noise of about 1e-12.
constexpr double wholeTolerance = 1e-6;
// Steps of the dives for a packing of one branch's whole counts: a few
// dives of a workshop code; the rest of the steps go to other branches.
constexpr std::int64_t completeSteps = 10'000'000;

// The counts of bars a branch allows per length, and the bound it inherits.
struct Branch {
  std::vector<std::int64_t> least, most;
  units bound = 0;
  std::vector<std::size_t> warm; // the cuts of the parent's relaxation
};

Problem boxed(const Problem& problem, const Branch& b) {
  Problem q = problem;
  for (std::size_t j = 0; j < q.stock.size(); ++j) {
    Stock& s = q.stock[j];
    s.least = b.least[j];
    if (b.most[j] < s.limit()) {
      s.onHand = b.most[j];
      s.buyable = false;
    }
  }
  return q;
}

// The bars of each length in the relaxation's solution.
std::vector<double> countsOf(const Problem& problem, const std::vector<Cut>& pool,
                             const std::vector<double>& x) {
  std::vector<double> bars(problem.stock.size(), 0.0);
  for (std::size_t k = 0; k < x.size(); ++k)
    bars[static_cast<std::size_t>(pool[k].length)] += x[k];
  return bars;
}

// The length whose count lies furthest from a whole number, or -1.
int fractional(const std::vector<double>& bars) {
  int best = -1;
  double furthest = wholeTolerance;
  for (std::size_t j = 0; j < bars.size(); ++j) {
    double off = std::abs(bars[j] - std::round(bars[j]));
    if (off > furthest) {
      furthest = off;
      best = static_cast<int>(j);
    }
  }
  return best;
}

// The problem of whole counts: each length just as many bars, none bought.
Problem exactly(const Problem& problem, const std::vector<double>& bars) {
  Problem q = problem;
  for (std::size_t j = 0; j < bars.size(); ++j)
    q.stock[j] = {q.stock[j].S, static_cast<std::int64_t>(std::round(bars[j])), false};
  return q;
}

} // namespace

units branchOnCounts(const Problem& problem, units bound, Solution& best, std::vector<Cut>& pool,
                     Steps& steps) {
  units target = rank(problem, best).material;
  std::vector<Branch> open;
  // The first relaxation starts from the cuts of the best packing.
  std::vector<std::size_t> known;
  PoolIndex index(pool);
  for (const Use& u : best)
    if (std::size_t at = index.find(u.cut); at < pool.size())
      known.push_back(at);
  open.push_back({std::vector<std::int64_t>(problem.stock.size(), 0), {}, bound, known});
  for (const Stock& s : problem.stock)
    open.back().most.push_back(s.limit());
  units lowest = target; // of the branches left open
  while (!open.empty()) {
    Branch b = std::move(open.back());
    open.pop_back();
    if (steps.spent()) {
      lowest = std::min(lowest, b.bound);
      continue;
    }
    Relaxation rel = relax(boxed(problem, b), pool, target, steps, {b.warm});
    units reached = std::max(b.bound, rel.bound);
    if (reached >= target)
      continue;
    if (!rel.feasible || steps.spent()) {
      lowest = std::min(lowest, reached);
      continue;
    }
    std::vector<double> bars = countsOf(problem, pool, rel.x);
    int j = fractional(bars);
    if (j < 0) {
      auto found = steps.within(completeSteps, [&](Steps& s) {
        return complete(exactly(problem, bars), reached, target, pool, s);
      });
      if (found && valid(problem, *found)) {
        best = std::move(*found);
        target = rank(problem, best).material;
        if (target <= reached)
          continue;
      }
      lowest = std::min(lowest, reached);
      continue;
    }
    auto at = static_cast<std::size_t>(j);
    // Both branches start from this solution's cuts: a few pivots away from theirs.
    b.bound = reached;
    b.warm = startFrom(rel).warm;
    Branch up = b, down = std::move(b);
    up.least[at] = static_cast<std::int64_t>(std::ceil(bars[at]));
    down.most[at] = static_cast<std::int64_t>(std::floor(bars[at]));
    open.push_back(std::move(up));
    open.push_back(std::move(down));
  }
  return std::max(bound, std::min(lowest, target));
}

} // namespace qz::solver

// The quality of every plan: per code, the material its bars take and the
// bound of the relaxation, found with a small budget so the greedy
// strategies stay fast.
#include "choice.hpp"
#include "clamped.hpp"
#include "solver/solver.hpp"

namespace qz {

namespace {

// Steps for the bound of one code of a greedy plan, about a millisecond:
// enough for column generation to finish on many workshop codes and small
// beside packing a large code; a code cut short keeps the price bound
// reached so far, valid but often a bar or so weaker.
constexpr std::int64_t boundSteps = 1'000'000;

} // namespace

Result<Plan> withQuality(Result<Plan> r, units defaultS, const StockIndex& stock) {
  if (!r.ok())
    return r;
  Plan& plan = *r.value;
  // The records of a code stand together, codes in the order of their first row.
  for (std::size_t first = 0; first < plan.patterns.size();) {
    const std::string& code = plan.patterns[first].code;
    std::size_t end = first;
    std::vector<std::pair<units, std::int64_t>> pieces;
    units used = 0;
    for (; end < plan.patterns.size() && plan.patterns[end].code == code; ++end) {
      const Pattern& p = plan.patterns[end];
      used = plus(used, times(p.count, p.S));
      for (const Part& part : p.parts)
        pieces.push_back({part.L, times(part.n, p.count)});
    }
    solver::Problem problem = solver::problemOf(pieces, plan.K, stock.entries(code), defaultS);
    if (!solver::tractable(problem)) {
      units bound = std::min(solver::quickBound(problem), used);
      plan.quality.push_back({code, used, bound, used == bound});
      first = end;
      continue;
    }
    std::vector<solver::Bars> bars;
    for (std::size_t k = first; k < end; ++k) {
      const Pattern& p = plan.patterns[k];
      solver::Bars b{p.S, {}, p.count};
      for (const Part& part : p.parts)
        b.pieces.push_back({part.L, part.n});
      bars.push_back(std::move(b));
    }
    std::vector<solver::Cut> pool;
    solver::Steps steps(boundSteps);
    solver::Outcome o =
        solver::assess(problem, solver::solutionOf(problem, plan.K, bars), pool, steps);
    plan.quality.push_back({code, o.used, o.bound, o.proven});
    first = end;
  }
  return r;
}

} // namespace qz

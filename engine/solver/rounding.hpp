// From a fractional solution of the relaxation to whole bars: each cut
// taken as many whole times as the LP takes it, trimmed to the pieces still
// wanted, and the problem that is left after them.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <optional>
#include <vector>

namespace qz::solver {

// The cut with no more pieces of each cost than wanted; may be empty.
Cut trim(const Cut& cut, const std::vector<std::int64_t>& wanted);

// Up to bars bars cut as cut, each trimmed to what problem still wants and
// within its stock, appended to solution; problem then wants the rest.
// Returns the bars added.
std::int64_t take(Problem& problem, const Cut& cut, std::int64_t bars, Solution& solution);

// The whole part of x (bars per cut of pool), largest first, taken from
// problem into solution.
void roundDown(Problem& problem, const std::vector<Cut>& pool, const std::vector<double>& x,
               Solution& solution);

// The pieces problem wants, longest first, each into the bar it leaves the
// least room in, a new bar where none has room: of the longest length with
// bars left; then each bar on the shortest length that holds it. Nothing
// where the stock runs out.
std::optional<Solution> bestFit(const Problem& problem);

// The whole part of x (bars per cut of pool) and the rest of the pieces fitted
// best, then cut anew (see repack) within recutSteps steps of their own: a
// packing close to x's material where a dive through relaxations of the
// rest would cost as much as the relaxation did, or its steps are spent.
std::optional<Solution> rounded(const Problem& problem, const std::vector<Cut>& pool,
                                const std::vector<double>& x, std::int64_t recutSteps,
                                Steps& steps);

} // namespace qz::solver

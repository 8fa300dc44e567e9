// A search for a packing within a remnant budget, bar by bar: each bar
// holds the longest piece left and is filled only in ways that leave no
// more remnant than the budget still allows, the fullest first. Where the
// bound leaves little or no remnant, as when pieces were cut from whole
// bars, few fillings qualify, and the search finds the packing that dives
// through the relaxation miss by a bar. Which filling a bar takes is tried
// with a limited number of turns away from the fullest, in two orders of
// the fillings equally full.
//
// Based on: J. N. D. Gupta, J. C. Ho, "A new heuristic algorithm for the
// one-dimensional bin-packing problem" (1999), the minimum bin slack
// filling; R. E. Korf, "An improved algorithm for optimal bin packing"
// (2003), bin completion; W. D. Harvey, M. L. Ginsberg, "Limited
// discrepancy search" (1995).
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <optional>

namespace qz::solver {

// Whether filling bars to bound is worth a share of the steps: where the
// bound leaves less remnant than the shortest piece, every bar must be all
// but full, few fillings qualify and, where bars hold four pieces or more
// on average, the filling finds the packing that dives miss by a bar, as
// with pieces cut from whole bars; with one length every packing at the
// bound is as good in every goal.
bool nearlyFull(const Problem& problem, units bound);

// A packing of problem with material below below, or nothing when the
// search finds none within its steps.
std::optional<Solution> fill(const Problem& problem, units below, Steps& steps);

} // namespace qz::solver

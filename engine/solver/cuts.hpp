// A bound beyond the relaxation's from subset-row cuts: for three piece
// costs, half the sum of their rows rounded down, so that no packing has
// more bars holding two of three pieces of demand 1 than one. The
// relaxation of pieces that fill bars only in some threes (as in the
// instances without the integer round-up property) spreads those threes
// over halves of bars, which the cuts forbid. Pricing charges a cut's
// price once a cut holds two of its pieces, by a search bounded by the
// knapsack without the cuts; the bound is one from prices, valid however
// far the relaxation got.
//
// Based on: M. Jepsen, B. Petersen, S. Spoorendonk, D. Pisinger,
// "Subset-row inequalities applied to the vehicle-routing problem with time
// windows" (2008); L. Wei, Z. Luo, R. Baldacci, A. Lim, "A new
// branch-and-price-and-cut algorithm for one-dimensional bin-packing
// problems" (2020).
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <vector>

namespace qz::solver {

// The least material of any packing of problem that cuts each piece once,
// at least bound and never past used; the cuts' relaxation starts from the
// given cuts, such as those of the relaxation's solution.
units cutBound(const Problem& problem, units bound, units used, std::vector<Cut> start,
               Steps& steps);

} // namespace qz::solver

// Lower bounds on the material of a code: the trivial one, the relaxation
// bound from prices, and the rounding of a bound up to a length that whole
// bars can make.
//
// Based on: A. A. Farley, "A note on bounding a class of linear programming
// problems, including cutting stock problems" (1990): any prices of the
// pieces, scaled down until no bar can hold more worth than its length,
// give a lower bound of the relaxation, valid even when column generation
// stops before its end.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <vector>

namespace qz::solver {

// The least total that whole bars of the problem's lengths, within their
// limits and least counts, reach at or above least; least itself, rounded up to the lengths'
// greatest common divisor, when that total is too far to search.
units roundUp(const Problem& problem, units least);

// A lower bound on the material from prices (lower, in units), rounded up
// to a total whole bars reach after the share of rounding noise is given up.
units wholeBound(const Problem& problem, double lower);

// The least cost that whole bars bought of the problem's buyable lengths
// reach at or above least; least itself, rounded up to their costs' greatest
// common divisor, when that cost is too far to search.
units roundUpCost(const Problem& problem, units least);

// The total cost of the pieces: no packing holds less.
units trivialBound(const Problem& problem);

// No packing uses less material than the pieces' cost and what the saw's
// terms take off each of the fewest bars that can hold it, rounded up to a
// total of whole bars.
units costBound(const Problem& problem);

} // namespace qz::solver

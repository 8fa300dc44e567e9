// Improves a packing by cutting a few of its bars anew: the bar with the
// most remnant together with one other bar at a time, then with two, their
// pieces packed exhaustively into fewer metres of the same lengths and of
// the bars still on hand. Where none does, pieces move between that bar and
// the others with remnant so the remnant gathers in it, the material
// unchanged, first with one other bar at a time, then among it and two
// others, which finds moves of a few millimetres that two bars lack. When
// that is stuck, the bar that lacks the least remnant to be cut from a
// shorter length leads instead. Dives through the relaxation end a few
// hundred millimetres above the bound with that remnant spread over many
// bars.
//
// Based on: P. Shaw, "Using constraint programming and local search methods
// to solve vehicle routing problems" (1998), large neighbourhood search.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

namespace qz::solver {

// Improves best (a valid solution of problem) in material until it reaches
// bound, no bars traded or gathered improve it or the steps run out.
void repack(const Problem& problem, units bound, Solution& best, Steps& steps);

} // namespace qz::solver

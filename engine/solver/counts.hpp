// A bound beyond the relaxation's: branching on the number of bars of each
// length. The relaxation may spread its bars over the lengths in fractions
// that no whole counts allow, and the totals whole bars make then lie above
// its bound; each branch caps the count of one length from above or from
// below and is bounded by its own relaxation, rounded to the totals its
// counts allow. Where the gap lies in the counts, as it mostly does with
// bars of several lengths on hand, a few dozen branches prove the packing.
// A branch whose relaxation cuts whole counts of every length is dived for
// a packing of just those bars, which the dives over all lengths miss.
//
// Based on: A. H. Land, A. G. Doig, "An automatic method of solving
// discrete programming problems" (1960); F. Vanderbeck, "On Dantzig-Wolfe
// decomposition in integer programming and ways to perform branching in a
// branch-and-price algorithm" (2000), branching on the aggregate counts.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <vector>

namespace qz::solver {

// A bound on the material of any packing of problem, at least bound (the
// relaxation's): the material of best when every branch reaches it, else
// the least bound of the branches left open when the steps run out or no
// packing of the whole counts of their relaxation is found. Such packings
// replace best (a valid solution of problem) where they use less material.
// pool holds the cuts known so far and grows.
units branchOnCounts(const Problem& problem, units bound, Solution& best, std::vector<Cut>& pool,
                     Steps& steps);

} // namespace qz::solver

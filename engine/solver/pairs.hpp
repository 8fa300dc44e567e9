// Branch and price on pairs of pieces, for a code of one length bought at
// will: every piece a row of its own, and each branch puts two pieces that
// the relaxation cuts partly together and partly apart either always in
// one bar (merged into one piece) or never (a conflict that pricing keeps
// to). Where the relaxation is a bar below the optimum, branching on the
// bars' count learns nothing, and these branches raise the bound; where a
// packing at the bound is what is missing, their relaxations' whole
// solutions and the bars they round to find it. A depth-first search,
// together before apart, whose branches end where their bound reaches the
// best packing's bars; first with few branches apart on each path. Each
// branch's master goes on from its parent's basis, the root's from the
// cuts of a close relaxation; the pair is the one the relaxation splits
// most, weighed by its length, so that the longest pieces settle first.
//
// Based on: D. M. Ryan, B. A. Foster, "An integer programming approach to
// scheduling" (1981); P. H. Vance, C. Barnhart, E. L. Johnson, G. L.
// Nemhauser, "Solving binary cutting stock problems by column generation
// and branch-and-bound" (1994); A. A. Farley (1990) for the bound of an
// unfinished column generation; W. D. Harvey, M. L. Ginsberg, "Limited
// discrepancy search" (1995).
#pragma once

#include "problem.hpp"
#include "steps.hpp"

namespace qz::solver {

// Whether branching on pairs applies to problem: one length, bought at will,
// no grip's band, and few enough pieces for a row each.
bool pairsApply(const Problem& problem);

// A bound on the material of any packing of problem, at least bound: the
// material of best where every branch reaches it, else bound. Packings
// found replace best (a valid solution of problem) where they use less.
// warm: cuts of a close relaxation's solution, which start the root's.
units branchOnPairs(const Problem& problem, units bound, Solution& best,
                    const std::vector<Cut>& warm, Steps& steps);

} // namespace qz::solver

// A bound beyond the relaxation's, from pieces off the others' grid. Where
// the bar and all pieces but a few (the odd pieces) are multiples of some
// step g, the other pieces fill what the odd ones leave of a bar only in
// steps of g, so each bar of odd pieces keeps a remnant its grouping fixes.
// A packing of k bars keeps no more remnant in all than k bars leave beyond
// the pieces' cost; where no grouping of the odd pieces into at most k bars
// stays within that, no packing of k bars exists, however the relaxation
// spreads the odd pieces over fractions of bars.
//
// Based on: A. Caprara, M. Dell'Amico, J. C. Díaz-Díaz, M. Iori, R. Rizzi,
// "Friendly bin packing instances without integer round-up property"
// (2015), whose instances rest on residues of this kind.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

namespace qz::solver {

// The least material of a packing of problem as far as the odd pieces
// show it: bound (the relaxation's) raised by whole bars while no grouping
// fits, and never past used (a packing's material). Only a problem of one
// bar length is looked at; the others keep bound.
units residueBound(const Problem& problem, units bound, units used, Steps& steps);

} // namespace qz::solver

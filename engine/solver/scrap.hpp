// Fewer, longer offcuts from the same bars.
#pragma once

#include "problem.hpp"

namespace qz::solver {

// Moves pieces between the solution's bars wherever that leaves less scrap
// (remnants shorter than the problem's minimum offcut). Every bar keeps its
// length and at least one piece, so material, purchase and bars stay as
// they are. Nothing to do without a minimum offcut or on very many bars.
void lessScrap(const Problem& problem, Solution& solution);

} // namespace qz::solver

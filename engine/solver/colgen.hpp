// The relaxation of a code's cutting problem, solved by column generation:
// a master LP over the cuts found so far, priced by a knapsack per bar
// length, with a lower bound after every round.
//
// Based on: P. C. Gilmore, R. E. Gomory, "A linear programming approach to
// the cutting-stock problem" (1961) and "... Part II" (1963), for bars of
// several lengths; A. A. Farley (1990) for the bound of an unfinished run.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <vector>

namespace qz::solver {

struct Relaxation {
  units bound = 0;       // no packing uses less material; rounded up to whole bars
  bool feasible = false; // the LP's columns cover every piece within the stock limits
  std::vector<double> x; // bars of each cut of the pool in the LP solution
};

// Solves the relaxation starting from the cuts of pool, to which it adds the
// cuts it prices out. Stops early once the bound reaches enough (nothing
// below it is wanted) or the steps run out.
// warm: cuts of pool the master starts from, such as those of a close
// relaxation's solution.
Relaxation relax(const Problem& problem, std::vector<Cut>& pool, units enough, Steps& steps,
                 const std::vector<std::size_t>& warm = {});

} // namespace qz::solver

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

// Prices of the pieces and of the lengths' limits, and the most worth per
// cost any bar holds at them. They bound the relaxation of the problem they
// were priced for and of every problem that wants no more pieces and has
// no more bars of each length, such as what is left after fixing some bars.
struct Prices {
  std::vector<double> value; // per piece cost; none priced yet when empty
  std::vector<double> limit; // per length
  double ratio = 1;
};

struct Relaxation {
  units bound = 0;       // no packing uses less material; rounded up to whole bars
  bool feasible = false; // the LP's columns cover every piece within the stock limits
  std::vector<double> x; // bars of each cut of the pool in the LP solution
  Prices prices;         // the last priced; they bound the problem as above
};

// Where a relaxation starts: warm, cuts of pool the master solves over
// first, such as those of a close relaxation's solution; prices that bound
// the problem already, so a master that meets them needs no pricing.
struct Start {
  std::vector<std::size_t> warm;
  const Prices* prices = nullptr;
};

// The start of a relaxation close to rel: the cuts its solution uses, and
// its prices where it priced any.
Start startFrom(const Relaxation& rel);

// How far pricing goes once its quick search finds nothing new: to the
// exact answer, where the bound is to prove a packing; not at all, where
// dives want their columns fast.
enum class Pricing { quick, exact };

// Solves the relaxation starting from the cuts of pool, to which it adds the
// cuts it prices out. Stops early once the bound reaches enough (nothing
// below it is wanted) or the steps run out.
Relaxation relax(const Problem& problem, std::vector<Cut>& pool, units enough, Steps& steps,
                 const Start& start = {}, Pricing pricing = Pricing::exact);

} // namespace qz::solver

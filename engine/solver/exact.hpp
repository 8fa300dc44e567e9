// The exhaustive search for problems of few pieces: bar after bar, each
// holding the longest piece left and as much more as fits, cut from every
// length in every way. Finished, it proves its answer least.
//
// Based on: S. Martello, P. Toth, "Knapsack problems: algorithms and
// computer implementations" (1990), ch. 8, branch and bound for bin packing.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <optional>

namespace qz::solver {

struct Exhaustion {
  std::optional<Solution> found; // a packing of less material than asked, the least found
  bool finished = false;         // every packing was looked at: nothing has less material
};

// Packings of problem with material below below; the least of them.
Exhaustion exhaust(const Problem& problem, units below, Steps& steps);

} // namespace qz::solver

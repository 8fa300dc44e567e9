// The pricing problem of column generation: the most valuable way to cut
// one bar, a bounded knapsack over the code's distinct piece costs, for
// every bar length at once.
//
// Based on: E. Horowitz, S. Sahni, "Computing partitions with applications
// to the knapsack problem" (1974), depth-first branch and bound with items
// in order of value per length; G. B. Dantzig, "Discrete-variable extremum
// problems" (1957), the bound of the fractional fill.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <vector>

namespace qz::solver {

struct Packing {
  std::vector<std::int64_t> count; // per piece cost
  double value = 0;                // of count
  double upper = 0;                // no packing is worth more; == value when the search finished
  std::vector<Packing> more;       // others of less worth, where a table found them
};

// Per capacity, the packing with at most most[i] pieces of weight[i], each
// worth value[i], of the greatest worth. Pieces worth nothing are left out.
// Exact takes the table over capacities further where the search stops
// short, at a greater cost, and has it hand on packings of less worth too.
std::vector<Packing> knapsack(const std::vector<double>& value, const std::vector<units>& weight,
                              const std::vector<std::int64_t>& most,
                              const std::vector<units>& capacities, Steps& steps,
                              bool exact = false);

} // namespace qz::solver

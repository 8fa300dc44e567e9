// The least purchase of a code: the relaxation in which the bars on hand
// cost nothing and the bars bought their price, solved by column
// generation on the master and pricing the material's relaxation uses.
//
// Based on: P. C. Gilmore, R. E. Gomory, "A linear programming approach to
// the cutting-stock problem" (1961); A. A. Farley, "A note on bounding a
// class of linear programming problems, including cutting stock problems"
// (1990), here with the bars on hand priced at the most worth they hold.
#pragma once

#include "problem.hpp"
#include "steps.hpp"

#include <vector>

namespace qz::solver {

// Whether the problem has bars on hand that a packing can cut.
bool hasOnHand(const Problem& problem);
// The length of the bars on hand of the problem's lengths.
units onHandLength(const Problem& problem);
// Whether the buyable lengths have prices of their own.
bool priced(const Problem& problem);
// Whether a packing's purchase can cost other than in proportion to its
// material: with bars on hand, or lengths priced unlike their length.
bool costsApart(const Problem& problem);

// Where the purchase costs in proportion to the material (see costsApart),
// what a bound on the material makes of it, rounded up as the purchase
// bound is; 0 elsewhere.
units costOfMaterial(const Problem& problem, units material);

// The bars bought by a solution, per length of the problem.
std::vector<std::int64_t> boughtOf(const Problem& problem, const Solution& solution);

// The problem with the purchase fixed at the bars bought of each length:
// those lengths then have those bars more on hand and none can be bought.
Problem withPurchase(const Problem& problem, const std::vector<std::int64_t>& bars);

// The same problem with every bar bought at its length.
Problem atLength(const Problem& problem);

// No packing's purchase costs less; the relaxation's optimum rounded up to a
// cost whole bars bought reach, or a weaker bound from the prices reached
// when the steps run out or the bound reaches enough, and from the lengths
// of the pieces alone where the relaxation is not tried. pool receives the
// cuts found.
units purchaseBound(const Problem& problem, std::vector<Cut>& pool, units enough, Steps& steps);

} // namespace qz::solver

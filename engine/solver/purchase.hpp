// The least purchase of a code: the relaxation in which the bars on hand
// cost nothing and the bars bought their length, solved by column
// generation over the same cuts and pricing as the material's.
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

// The bars bought by a solution, of the problem's one buyable length.
std::int64_t boughtBars(const Problem& problem, const Solution& solution);

// The problem with the purchase fixed at bars bought bars: the buyable
// length then has those bars more on hand and none more can be bought.
Problem withPurchase(const Problem& problem, std::int64_t bars);

// No packing buys less; the relaxation's optimum rounded up to whole bars of
// the buyable length, or a weaker bound from the prices reached when the
// steps run out or the bound reaches enough, and from the lengths of the
// pieces alone where the relaxation is not tried. pool receives the cuts
// found.
units purchaseBound(const Problem& problem, std::vector<Cut>& pool, units enough, Steps& steps);

} // namespace qz::solver

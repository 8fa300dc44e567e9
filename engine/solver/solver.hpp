// The solver behind the strategies "optimal" and "stock" and the quality of every plan,
// as the engine calls it: a code's pieces and stock become a problem; its
// bound comes from the relaxation, and the search improves a packing
// towards that bound. Deterministic, counted in steps; it keeps nothing
// between calls and knows nothing of texts or records.
#pragma once

#include "colgen.hpp"
#include "problem.hpp"
#include "steps.hpp"

#include <utility>
#include <vector>

namespace qz::solver {

// Pieces as (length, count) pairs, the kerf, the code's stock entries, the
// lengths that can always be bought, and the saw's terms.
Problem problemOf(const std::vector<std::pair<units, std::int64_t>>& pieces, units K,
                  const std::vector<StockEntry>& stock, const std::vector<Buyable>& buyable,
                  const Saw& saw = {});
// The same where the default length alone is bought, at no price.
Problem problemOf(const std::vector<std::pair<units, std::int64_t>>& pieces, units K,
                  const std::vector<StockEntry>& stock, units defaultS, const Saw& saw = {});

// Bars cut alike: their length, their pieces as (length, count) pairs.
struct Bars {
  units S = 0;
  std::vector<std::pair<units, std::int64_t>> pieces;
  std::int64_t count = 0;
};
// A packing in the problem's terms; bars alike in length and costs merge.
Solution solutionOf(const Problem& problem, units K, const std::vector<Bars>& bars);

// A budget of steps meant for a workshop code, grown for the problem: the
// relaxation's pivots read the square of its costs, so a code of many
// costs gets as many pivots as a workshop code gets.
std::int64_t sized(std::int64_t steps, const Problem& problem);

// The bound when the relaxation is not tried: the pieces' cost in whole bars.
units quickBound(const Problem& problem);

struct Outcome {
  Solution best;
  units used = 0, bound = 0;
  bool proven = false;
  bool relaxed = true; // the relaxation ran to its end, not out of steps
  Relaxation root;     // of the whole problem, where the search's dives start
};

// The bound for a known packing of the problem: its material, the rounded
// relaxation bound, and whether they meet. pool receives the cuts found.
// A code of many lengths whose pieces nearly fill whole bars is first
// filled bar by bar; a packing at the pieces' own bound ends it there.
Outcome assess(const Problem& problem, Solution known, std::vector<Cut>& pool, Steps& steps);

// Searches for a packing better than outcome.best, down to outcome.bound;
// where the search stops short, branching on the counts of bars of each
// length raises the bound or finds a packing the search missed. The steps'
// limit is the budget it divides between the two. A relaxation that does
// not finish within them is rounded to whole bars instead (see rounded).
void improve(const Problem& problem, std::vector<Cut>& pool, Outcome& outcome, Steps& steps);

// Under "stock", the least purchase first: from the fewest bars bought that
// bound (a purchase no packing goes below) allows, up to one fewer than
// known buys, a purchase is searched for any packing within it; the first
// found, or known (a valid solution of problem) when none buys less. Each
// purchase gets half the steps' limit.
Solution leastPurchase(const Problem& problem, units bound, Solution known, std::vector<Cut>& pool,
                       Steps& steps);

// A purchase bound (bound) raised by the material: no packing buys less
// than the cheapest purchase of whole bars, at least bound and below known
// (the cost of a purchase some packing makes), that makes up, with the bars
// on hand, material (a bound no packing's material goes below), holds the
// pieces, and whose bars the relaxation within them does not show too few
// (each on an eighth of the steps' limit); known where none does, bound
// where a length is free or the purchases are too many to weigh.
units purchaseFor(const Problem& problem, units bound, units material, units known,
                  std::vector<Cut>& pool, Steps& steps);

// Under "optimal" at prices, a cheaper purchase at known's material: from
// the cheapest purchase of whole bars that bound (a cost no purchase goes
// below) allows, up to the cost of known's, each purchase no longer than
// known's material, nor shorter than what the bars on hand leave of
// material (a bound no packing's material goes below), is searched for a
// packing of known's material within it; the first found, or known (a
// valid solution of problem). Each purchase gets half the steps' limit.
Solution cheaperAt(const Problem& problem, units bound, units material, Solution known,
                   std::vector<Cut>& pool, Steps& steps);

} // namespace qz::solver

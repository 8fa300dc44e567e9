// The master LP of a code's relaxation, for every goal the solver bounds:
// a row per piece cost still wanted, a row per limit on bars that can bind,
// a row per length with a least count, and a column per cut and the way its
// bar is had, at what the goal says that bar costs: its length for the
// material; for the purchase nothing where it is on hand, and its price
// where it is bought.
#pragma once

#include "lp.hpp"
#include "problem.hpp"

#include <vector>

namespace qz::solver {

enum class Goal { material, purchase };

// Bars of one length had alike: at most limit of them, each at cost
// (scaled by the master's costliest bar), in their limit's row, or in none
// where the limit cannot bind.
struct Tier {
  std::int64_t limit = 0;
  double cost = 0;
  int row = -1;
};

struct Master {
  const Problem& problem;
  std::vector<int> rowOfCost, rowOfLeast;
  // Per length: under the material one tier, its bars at their length;
  // under the purchase its bars bought, where it can be bought, then those
  // on hand, where it has any.
  std::vector<std::vector<Tier>> tiers;
  std::vector<double> rhs;
  std::vector<bool> atMost;
  std::int64_t pieces = 0;
  double scale = 1; // the cost of the costliest bar, which costs 1 in the LP
  // The lengths a packing can cut, and the capacities pricing fills for
  // them: each one's room and then, within the grip's band, where the best
  // cut may be refused, each one's room clear of the band.
  std::vector<std::size_t> usable;
  std::vector<units> capacities;

  Master(const Problem& p, Goal goal);

  // The one tier of a length under the material.
  const Tier& tier(std::size_t length) const { return tiers[length].front(); }

  // The LP column of a cut in one tier of its length, in a buffer kept for
  // the next: a relaxation adds the whole pool, and dives relax hundreds of
  // times.
  const std::vector<Lp::Entry>& entries(const Cut& cut, const Tier& tier);
  // Adds the cut's column in each tier of its length; the first's index.
  int addColumns(Lp& lp, const Cut& cut);

private:
  std::vector<Lp::Entry> buffer_;
};

} // namespace qz::solver

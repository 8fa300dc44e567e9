// The cutting problem of one profile code as the solver sees it: pieces
// merged by cost, the bar lengths that may be cut, and ways to cut a bar.
#pragma once

#include "engine.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace qz::solver {

inline constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();

// One bar length: the bars on hand, and whether more can be bought, at what
// price a bar (its length where the code has no prices); least is the
// fewest bars of it a packing must cut, set only while branching.
struct Stock {
  units S = 0;
  std::int64_t onHand = 0;
  bool buyable = false;
  std::int64_t least = 0;
  std::optional<units> price;
  // What a bar bought costs.
  units cost() const { return price.value_or(S); }
  // The most bars of this length a packing can use.
  std::int64_t limit() const { return buyable ? unlimited : onHand; }
};

// Under the saw's terms every bar loses the same length to its trims and
// grip, and refuses the loads in the grip's band below its room (see Saw):
// the material of a bar stays its length, what it holds is its room.
struct Problem {
  std::vector<units> cost;          // distinct piece costs (length plus kerf), descending
  std::vector<std::int64_t> demand; // pieces of each cost
  std::vector<Stock> stock;         // distinct lengths that take at least one piece, ascending
  units offcut = 0;                 // remnants shorter are scrap; 0: no offcuts kept
  Saw saw;

  // What every bar loses off its room, and the band below the room it refuses.
  units lost() const { return saw.trims() + saw.held(); }
  units band() const { return saw.band(); }
  units room(const Stock& s) const { return saw.room(s.S); }
  units room(int length) const { return room(stock[static_cast<std::size_t>(length)]); }
  bool takes(int length, units load) const { return saw.takes(room(length), load); }
  // What comes off the saw behind a load: the remnant with the end trim.
  units offcutOf(int length, units load) const {
    return stock[static_cast<std::size_t>(length)].S - saw.trimFront - load;
  }
};

// Whether the relaxation is tried for the problem at all: only one without
// any length to cut has nothing to relax. Size is no reason to skip it;
// the budget grows with the problem instead (see sized in solver.hpp).
bool tractable(const Problem& problem);

// One way to cut a bar: which length, and how many pieces of each cost.
struct Cut {
  int length = 0;
  std::vector<std::int64_t> count;
  bool operator==(const Cut&) const = default;
};

// The cuts of a pool with their hashes: a code of thousands of lengths has
// thousands of cuts of as many counts each, too many to compare whole for
// every cut it prices; the hashes, one number each, are compared first.
class PoolIndex {
public:
  explicit PoolIndex(std::vector<Cut>& pool);
  // The cut's place in the pool, or the pool's size where it is not there.
  std::size_t find(const Cut& cut) const;
  bool contains(const Cut& cut) const { return find(cut) < size(); }
  // Its place, appending it where it is not there yet.
  std::size_t add(Cut cut);
  const Cut& operator[](std::size_t k) const { return pool_[k]; }
  std::size_t size() const { return pool_.size(); }

private:
  std::vector<Cut>& pool_;
  std::vector<std::size_t> hash_; // per cut of the pool
};

struct Use {
  Cut cut;
  std::int64_t bars = 0;
};
using Solution = std::vector<Use>;

// Compared in the order of the strategy "best": material (equivalently
// remnant), the purchase's cost, bars; then, beyond it, scrap (the remnants
// shorter than the minimum offcut, so the same material comes back as fewer,
// longer offcuts) and distinct cuts. Without prices the cost is the bought
// length.
struct Rank {
  units material = 0, bought = 0;
  std::int64_t bars = 0, cuts = 0;
  units scrap = 0;
  units cost = 0;
  bool operator<(const Rank& o) const {
    if (material != o.material)
      return material < o.material;
    if (cost != o.cost)
      return cost < o.cost;
    if (bars != o.bars)
      return bars < o.bars;
    if (scrap != o.scrap)
      return scrap < o.scrap;
    return cuts < o.cuts;
  }
};
Rank rank(const Problem& problem, const Solution& solution);
// The same without the scrap, which reads every cut whole: for figures
// wanted often, such as the progress of a search.
Rank totals(const Problem& problem, const Solution& solution);

// Adds more's bars to into, those of a cut already there to its count.
void merge(Solution& into, const Solution& more);

// The order of the strategy "stock": the purchase's cost, then material,
// bars, scrap and distinct cuts; true when a comes first.
bool purchaseFirst(const Rank& a, const Rank& b);

// The cost of the pieces of a cut.
units load(const Problem& problem, const Cut& cut);

// Whether the solution cuts every piece once and keeps the stock counts.
bool valid(const Problem& problem, const Solution& solution);

} // namespace qz::solver

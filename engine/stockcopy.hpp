// The stock as the packing sees it: the stock map filed by code once per
// call, and the copy of one code's stock that a packing opens bars from.
#pragma once

#include "packing.hpp"

#include <unordered_map>

namespace qz {

// Each code's stock entries in stock-table order, so that a code finds its
// own without a walk over every code of the map.
class StockIndex {
public:
  explicit StockIndex(const StockMap& stockMap);
  // None for a code without stock.
  const std::vector<StockEntry>& entries(const std::string& code) const;

private:
  std::unordered_map<std::string, std::vector<StockEntry>> byCode;
};

// A code's stock for one packing. Entries of one length stand as one group
// with their bars summed: the strategies tell equal lengths apart only by
// stock-table order, and a bar is the same whichever of them it comes from.
class StockCopy {
public:
  StockCopy(const std::vector<StockEntry>& entries, Strategy strategy, const Saw& saw);
  // The buyable lengths, as groups whose bars never run out.
  StockCopy(const std::vector<Buyable>& lengths, Strategy strategy, const Saw& saw);
  // One origin per group, in the strategy's order.
  std::vector<Origin> origins(bool bought) const;
  // The group that the strategy opens a new bar for cost from, with one bar
  // taken from it; -1 when no group with bars left takes it.
  int take(units cost);

private:
  std::size_t choose(units cost);
  // The first group from g on with bars left, or the number of groups.
  std::size_t next(std::size_t g);

  Strategy strategy;
  Saw saw;
  std::vector<units> lengths; // descending for "long", else ascending
  std::vector<units> rooms;   // of each length
  std::vector<std::int64_t> left;
  std::vector<std::optional<units>> prices; // of each length, where it is bought
  // Per used-up group, a later group up to which all are used up, so that
  // each is passed over once and then skipped.
  std::vector<std::size_t> skip;
};

} // namespace qz

// The open bars of one profile code, indexed by remaining length.
#pragma once

#include "engine.hpp"

#include <vector>

namespace qz {

// The smallest index i with a[i] >= v in the ascending list a, or its length.
std::size_t lower(const std::vector<units>& a, units v);

class OpenBars {
public:
  // The tightest bar with at least cost remaining, the last put among
  // equals, taken out of the index; -1 when there is none.
  int take(units cost);
  // Puts bar b back with its remaining length rem, on top of its stack.
  void put(int b, units rem);
  // Empty again, keeping the memory for the next packing.
  void clear();

private:
  std::vector<units> keys; // distinct remaining lengths, ascending
  std::vector<int> tops;   // the top bar of each length's stack
  std::vector<int> below;  // per bar, the next bar down its stack
};

} // namespace qz

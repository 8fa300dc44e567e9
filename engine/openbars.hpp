// The open bars of one profile code, indexed by remaining length.
#pragma once

#include "engine.hpp"

#include <map>
#include <vector>

namespace qz {

// The smallest index i with a[i] >= v in the ascending list a, or its length.
std::size_t lower(const std::vector<units>& a, units v);

class OpenBars {
public:
  // The tightest bar that takes cost, the last put among equals, taken out
  // of the index; -1 when there is none. A bar takes it with exactly cost
  // remaining, or with at least cost and the grip's band.
  int take(units cost, units band);
  // Puts bar b back with its remaining length rem, on top of its stack.
  void put(int b, units rem);
  // Empty again, keeping the memory for the next packing.
  void clear();

private:
  // The top bar of each remaining length's stack. Ordered by length, not a
  // sorted list: thousands of distinct lengths would make every new one a
  // shift of all that lie above it.
  std::map<units, int> tops;
  std::vector<int> below; // per bar, the next bar down its stack
};

} // namespace qz

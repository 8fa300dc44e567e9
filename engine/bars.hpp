// The bars opened while one profile code is packed. A bar's pieces are a
// path in a tree of layouts shared by all bars: bars cut alike so far stand
// on the same node, so memory grows with bars and layouts, not pieces.
#pragma once

#include "engine.hpp"

#include <unordered_map>
#include <vector>

namespace qz {

inline constexpr std::int64_t barLimit = 500'000;

struct Bar {
  units rem = 0;
  int origin = 0; // where the bar came from: a stock length, or bought
  int layout = 0; // its node in the layout tree; 0 for no pieces
};

// One step of a layout: count pieces of item after the parent's pieces.
struct Layout {
  int parent = -1, item = -1;
  std::int64_t count = 0;
  bool operator==(const Layout&) const = default;
};

class Layouts {
public:
  Layouts() { clear(); }
  void clear();
  // The layout of node followed by count pieces of item.
  int child(int node, int item, std::int64_t count);
  // The steps from the first piece to node.
  std::vector<Layout> path(int node) const;

private:
  struct StepHash {
    std::size_t operator()(const Layout& s) const;
  };
  std::vector<Layout> nodes;
  std::unordered_map<Layout, int, StepHash> children; // step -> its node
};

} // namespace qz

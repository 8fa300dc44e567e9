#include "bars.hpp"

#include <algorithm>

namespace qz {

void Layouts::clear() {
  nodes.assign(1, Layout{});
  children.clear();
}

int Layouts::child(int node, int item, std::int64_t count) {
  Layout step{node, item, count};
  auto [at, fresh] = children.try_emplace(step, static_cast<int>(nodes.size()));
  if (fresh)
    nodes.push_back(step);
  return at->second;
}

std::vector<Layout> Layouts::path(int node) const {
  std::vector<Layout> steps;
  for (; node > 0; node = nodes[static_cast<std::size_t>(node)].parent)
    steps.push_back(nodes[static_cast<std::size_t>(node)]);
  std::reverse(steps.begin(), steps.end());
  return steps;
}

std::size_t Layouts::StepHash::operator()(const Layout& s) const {
  std::uint64_t h = static_cast<std::uint64_t>(s.parent) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint64_t>(s.item) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
  h ^= static_cast<std::uint64_t>(s.count) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

} // namespace qz

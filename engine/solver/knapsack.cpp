#include "knapsack.hpp"

#include <algorithm>
#include <numeric>

namespace qz::solver {

namespace {

// Nodes of one search: pricing runs once per bar length and round, and a
// search this long would cost more than the column it finds is worth. Cut
// short, the best packing so far still serves as a column and the root
// bound keeps the lower bound valid.
constexpr std::int64_t nodeLimit = 200'000;

struct Search {
  std::vector<std::size_t> order; // worthwhile pieces, best value per length first
  const std::vector<double>& value;
  const std::vector<units>& weight;
  std::vector<std::int64_t> most;
  std::vector<std::int64_t> count, bestCount;
  double best = 0;
  std::int64_t nodes = 0;
  Steps& steps;
  bool cut = false;

  // The fractional fill of room by the pieces from position k on.
  double fill(std::size_t k, units room) const {
    double v = 0;
    for (; k < order.size() && room > 0; ++k) {
      std::size_t i = order[k];
      units w = weight[i] * most[i];
      if (w <= room) {
        room -= w;
        v += value[i] * static_cast<double>(most[i]);
      } else {
        v += value[i] * static_cast<double>(room) / static_cast<double>(weight[i]);
        room = 0;
      }
    }
    return v;
  }

  void go(std::size_t k, units room, double worth) {
    if (cut)
      return;
    if (++nodes > nodeLimit || !steps.spend(static_cast<std::int64_t>(order.size() - k) + 1)) {
      cut = true;
      return;
    }
    if (worth > best) {
      best = worth;
      bestCount = count;
    }
    if (k == order.size() || worth + fill(k, room) <= best)
      return;
    std::size_t i = order[k];
    std::int64_t top = std::min(most[i], room / weight[i]);
    for (std::int64_t n = top; n >= 0 && !cut; --n) {
      count[i] = n;
      go(k + 1, room - n * weight[i], worth + value[i] * static_cast<double>(n));
      // Fewer of this piece can only pay off if the rest can make up for it.
      if (n > 0 &&
          worth + value[i] * static_cast<double>(n - 1) + fill(k + 1, room - (n - 1) * weight[i]) <=
              best)
        break;
    }
    count[i] = 0;
  }
};

} // namespace

Packing knapsack(const std::vector<double>& value, const std::vector<units>& weight,
                 const std::vector<std::int64_t>& most, units capacity, Steps& steps) {
  std::size_t n = value.size();
  Search s{{},
           value,
           weight,
           std::vector<std::int64_t>(n, 0),
           std::vector<std::int64_t>(n, 0),
           std::vector<std::int64_t>(n, 0),
           0,
           0,
           steps};
  for (std::size_t i = 0; i < n; ++i)
    if (value[i] > 0 && weight[i] <= capacity && most[i] > 0) {
      s.order.push_back(i);
      s.most[i] = std::min(most[i], capacity / weight[i]);
    }
  std::stable_sort(s.order.begin(), s.order.end(), [&](std::size_t a, std::size_t b) {
    // value[a] / weight[a] > value[b] / weight[b], without dividing.
    return value[a] * static_cast<double>(weight[b]) > value[b] * static_cast<double>(weight[a]);
  });
  double root = s.fill(0, capacity);
  s.go(0, capacity, 0);
  return {s.bestCount, s.best, s.cut ? std::max(root, s.best) : s.best};
}

} // namespace qz::solver

#include "knapsack.hpp"

#include <algorithm>
#include <numeric>

namespace qz::solver {

namespace {

// Nodes of one branch and bound: prices close to proportional to the
// lengths, as column generation produces them, make the tree explode, and
// past this the table over capacities is the cheaper way.
constexpr std::int64_t nodeLimit = 4'000;
// Capacities of the table, in steps of the greatest common divisor of the
// weights: whole-millimetre costs in a 6 m bar make 6000. Beyond it the
// cut-short search stands: its packing still serves as a column and the
// root bound keeps the lower bound valid.
constexpr units tableLimit = 1 << 15;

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

// The exact answers by one table over capacities up to the largest wanted:
// a cell depends only on smaller ones, so every capacity reads its best off
// the same table. A piece with enough of it to fill the largest capacity
// alone takes one pass, in any number; the others have their counts split
// into powers of two, each split taken once or not.
void table(const std::vector<double>& value, const std::vector<units>& weight,
           const std::vector<std::int64_t>& most, const std::vector<units>& capacities,
           const std::vector<std::size_t>& wanted, Steps& steps, std::vector<Packing>& out) {
  units top = 0;
  for (std::size_t k : wanted)
    top = std::max(top, capacities[k]);
  units g = 0;
  for (std::size_t i = 0; i < value.size(); ++i)
    if (value[i] > 0 && weight[i] <= top && most[i] > 0)
      g = std::gcd(g, weight[i]);
  if (g == 0)
    return;
  // Capacities beyond the table's reach keep their cut-short search.
  units reach = 0;
  for (std::size_t k : wanted)
    if (capacities[k] / g <= tableLimit)
      reach = std::max(reach, capacities[k]);
  if (reach == 0)
    return;
  auto C = static_cast<std::size_t>(reach / g);
  struct Pass {
    std::size_t item;
    std::int64_t n; // 0: as many as fit
  };
  std::vector<Pass> passes;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] <= 0 || weight[i] > reach || most[i] <= 0)
      continue;
    std::int64_t fit = reach / weight[i];
    if (most[i] >= fit) {
      passes.push_back({i, 0});
      continue;
    }
    for (std::int64_t k = 1, left = most[i]; left > 0; k *= 2) {
      std::int64_t n = std::min(k, left);
      passes.push_back({i, n});
      left -= n;
    }
  }
  std::vector<double> best(C + 1, 0.0);
  // A bit per decision: column generation prices hundreds of times with
  // tables of a megabyte or more as bytes, and allocating and clearing them
  // took more time than filling them.
  std::vector<bool> taken(passes.size() * (C + 1), false);
  for (std::size_t s = 0; s < passes.size(); ++s) {
    steps.spend(static_cast<std::int64_t>(C) + 1);
    const Pass& pass = passes[s];
    std::int64_t n = pass.n == 0 ? 1 : pass.n;
    auto w = static_cast<std::size_t>(weight[pass.item] / g * n);
    double v = value[pass.item] * static_cast<double>(n);
    std::size_t at = s * (C + 1);
    if (pass.n == 0) {
      // Upwards, so a cell can build on one that took the piece already.
      for (std::size_t c = w; c <= C; ++c)
        if (best[c - w] + v > best[c]) {
          best[c] = best[c - w] + v;
          taken[at + c] = true;
        }
    } else {
      for (std::size_t c = C; c >= w && c != static_cast<std::size_t>(-1); --c)
        if (best[c - w] + v > best[c]) {
          best[c] = best[c - w] + v;
          taken[at + c] = true;
        }
    }
  }
  for (std::size_t k : wanted) {
    if (capacities[k] > reach)
      continue;
    auto c = static_cast<std::size_t>(capacities[k] / g);
    Packing p{std::vector<std::int64_t>(value.size(), 0), best[c], best[c]};
    for (std::size_t s = passes.size(); s-- > 0;) {
      const Pass& pass = passes[s];
      auto w = static_cast<std::size_t>(weight[pass.item] / g);
      if (pass.n == 0) {
        for (; taken[s * (C + 1) + c]; c -= w)
          ++p.count[pass.item];
      } else if (taken[s * (C + 1) + c]) {
        p.count[pass.item] += pass.n;
        c -= w * static_cast<std::size_t>(pass.n);
      }
    }
    out[k] = std::move(p);
  }
}

// The branch and bound for one capacity; cut tells whether it stopped short.
Packing branchAndBound(const std::vector<double>& value, const std::vector<units>& weight,
                       const std::vector<std::int64_t>& most, units capacity, Steps& steps,
                       bool& cut) {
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
  // The greedy fill in that order starts the search with a good packing,
  // which prunes most of the tree at once.
  units room = capacity;
  for (std::size_t i : s.order) {
    s.count[i] = std::min(s.most[i], room / weight[i]);
    room -= s.count[i] * weight[i];
    s.best += value[i] * static_cast<double>(s.count[i]);
  }
  s.bestCount = s.count;
  std::fill(s.count.begin(), s.count.end(), 0);
  s.go(0, capacity, 0);
  cut = s.cut;
  return {s.bestCount, s.best, s.cut ? std::max(root, s.best) : s.best};
}

} // namespace

std::vector<Packing> knapsack(const std::vector<double>& value, const std::vector<units>& weight,
                              const std::vector<std::int64_t>& most,
                              const std::vector<units>& capacities, Steps& steps) {
  std::vector<Packing> out;
  std::vector<std::size_t> cut;
  for (std::size_t k = 0; k < capacities.size(); ++k) {
    bool stopped = false;
    out.push_back(branchAndBound(value, weight, most, capacities[k], steps, stopped));
    if (stopped)
      cut.push_back(k);
  }
  if (!cut.empty() && !steps.spent())
    table(value, weight, most, capacities, cut, steps, out);
  return out;
}

} // namespace qz::solver

#include "knapsack.hpp"

#include <algorithm>
#include <memory>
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
// The same when asked for the exact answer, which the relaxation does only
// once the search finds nothing: bars of 100 m in whole millimetres, each
// table a few tens of millions of steps.
constexpr units exactLimit = 1 << 17;
// Packings of less worth each table hands on besides its best, from smaller
// capacities: a table costs what hundreds of searches do, and the relaxation
// then takes them all as columns and needs fewer tables.
constexpr std::size_t runnersUp = 8;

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

  // bound: worth + fill(k, room), which the caller has computed already to
  // decide on this node.
  void go(std::size_t k, units room, double worth, double bound) {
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
    if (k == order.size() || bound <= best)
      return;
    std::size_t i = order[k];
    units w = weight[i];
    double v = value[i];
    std::int64_t top = std::min(most[i], room / w);
    for (std::int64_t n = top; !cut; --n) {
      double below = worth + v * static_cast<double>(n) + fill(k + 1, room - n * w);
      // Fewer of this piece can only pay off if the rest can make up for it.
      if (n < top && below <= best)
        break;
      count[i] = n;
      go(k + 1, room - n * w, worth + v * static_cast<double>(n), below);
      if (n == 0)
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
           const std::vector<std::size_t>& wanted, units limit, std::size_t runners, Steps& steps,
           std::vector<Packing>& out) {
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
    if (capacities[k] / g <= limit)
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
  // A bit per decision, each pass's row written whole a word at a time, so
  // the table needs no clearing: column generation prices hundreds of times
  // with tables of a megabyte or more as bytes.
  std::size_t words = C / 64 + 1;
  std::unique_ptr<std::uint64_t[]> taken(new std::uint64_t[passes.size() * words]);
  for (std::size_t s = 0; s < passes.size(); ++s) {
    steps.spend(static_cast<std::int64_t>(C) + 1);
    const Pass& pass = passes[s];
    std::int64_t n = pass.n == 0 ? 1 : pass.n;
    auto w = static_cast<std::size_t>(weight[pass.item] / g * n);
    double v = value[pass.item] * static_cast<double>(n);
    std::uint64_t* row = &taken[s * words];
    // Cells from 64 * word to at most C, each improved by the pass or not.
    auto cell = [&](std::size_t c, std::size_t word, std::uint64_t& bits) {
      if (best[c - w] + v > best[c]) {
        best[c] = best[c - w] + v;
        bits |= std::uint64_t{1} << (c - 64 * word);
      }
    };
    for (std::size_t k = 0; k < words; ++k) {
      // Upwards, so a cell can build on one that took the piece already;
      // otherwise downwards, so each cell reads the table before the pass.
      std::size_t word = pass.n == 0 ? k : words - 1 - k;
      std::size_t from = std::max(64 * word, w), to = std::min(64 * word + 64, C + 1);
      std::uint64_t bits = 0;
      if (pass.n == 0)
        for (std::size_t c = from; c < to; ++c)
          cell(c, word, bits);
      else
        for (std::size_t c = to; c-- > from;)
          cell(c, word, bits);
      row[word] = bits;
    }
  }
  auto isTaken = [&](std::size_t s, std::size_t c) {
    return (taken[s * words + c / 64] >> (c % 64) & 1) != 0;
  };
  // The packing of the most worth within c cells.
  auto packingAt = [&](std::size_t c) {
    Packing p{std::vector<std::int64_t>(value.size(), 0), best[c], best[c], {}};
    for (std::size_t s = passes.size(); s-- > 0;) {
      const Pass& pass = passes[s];
      auto w = static_cast<std::size_t>(weight[pass.item] / g);
      if (pass.n == 0) {
        for (; isTaken(s, c); c -= w)
          ++p.count[pass.item];
      } else if (isTaken(s, c)) {
        p.count[pass.item] += pass.n;
        c -= w * static_cast<std::size_t>(pass.n);
      }
    }
    return p;
  };
  for (std::size_t k : wanted) {
    if (capacities[k] > reach)
      continue;
    auto c = static_cast<std::size_t>(capacities[k] / g);
    Packing p = packingAt(c);
    // Where the worth steps down, a smaller capacity holds another packing.
    for (double last = best[c]; c-- > 0 && p.more.size() < runners;)
      if (best[c] < last) {
        last = best[c];
        p.more.push_back(packingAt(c));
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
  s.go(0, capacity, 0, root);
  cut = s.cut;
  return {s.bestCount, s.best, s.cut ? std::max(root, s.best) : s.best, {}};
}

} // namespace

std::vector<Packing> knapsack(const std::vector<double>& value, const std::vector<units>& weight,
                              const std::vector<std::int64_t>& most,
                              const std::vector<units>& capacities, Steps& steps, bool exact) {
  std::vector<Packing> out;
  std::vector<std::size_t> cut;
  for (std::size_t k = 0; k < capacities.size(); ++k) {
    bool stopped = false;
    out.push_back(branchAndBound(value, weight, most, capacities[k], steps, stopped));
    if (stopped)
      cut.push_back(k);
  }
  if (!cut.empty() && !steps.spent()) {
    if (exact)
      table(value, weight, most, capacities, cut, exactLimit, runnersUp, steps, out);
    else
      table(value, weight, most, capacities, cut, tableLimit, 0, steps, out);
  }
  return out;
}

} // namespace qz::solver

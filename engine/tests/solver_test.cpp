// The solver's units on small cases with known answers: the LP, the pricing
// knapsack against enumeration, the rounding of bounds to whole bars, the
// search on a case where the greedy packing needs a bar too many,
// branching on the counts of bars where the relaxation's bound is short,
// branching on pairs of pieces against the exhaustive search,
// the prices a relaxation hands on to what is left after fixing bars,
// the bound from pieces off the others' grid, best fit and its bars cut
// anew, and the exhaustive search against trying every filling one by one.
#include "solver/bound.hpp"
#include "solver/colgen.hpp"
#include "solver/counts.hpp"
#include "solver/cuts.hpp"
#include "solver/exact.hpp"
#include "solver/fill.hpp"
#include "solver/inverse.hpp"
#include "solver/knapsack.hpp"
#include "solver/lp.hpp"
#include "solver/pairs.hpp"
#include "solver/repack.hpp"
#include "solver/residue.hpp"
#include "solver/rounding.hpp"
#include "solver/solver.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

namespace qz::solver {
namespace {

constexpr std::int64_t plenty = 1'000'000'000;

TEST(Lp, OptimumAndPrices) {
  // min x1 + x2, x1 + 2 x2 >= 4, 3 x1 + x2 >= 6.
  Lp lp({4, 6}, {false, false}, 100);
  int x1 = lp.addColumn(1, {{0, 1}, {1, 3}});
  int x2 = lp.addColumn(1, {{0, 2}, {1, 1}});
  Steps steps(plenty);
  ASSERT_TRUE(lp.solve(steps));
  EXPECT_NEAR(lp.objective(), 2.8, 1e-12);
  EXPECT_NEAR(lp.value(x1), 1.6, 1e-12);
  EXPECT_NEAR(lp.value(x2), 1.2, 1e-12);
  EXPECT_NEAR(lp.duals()[0], 0.4, 1e-12);
  EXPECT_NEAR(lp.duals()[1], 0.2, 1e-12);
  EXPECT_FALSE(lp.artificial());
}

TEST(Lp, AtMostRowsAndColumnsAddedLater) {
  // As above with x1 <= 1; x2 alone would need 6, so both columns are needed.
  Lp lp({4, 6, 1}, {false, false, true}, 100);
  int x2 = lp.addColumn(1, {{0, 2}, {1, 1}});
  Steps steps(plenty);
  ASSERT_TRUE(lp.solve(steps));
  EXPECT_NEAR(lp.objective(), 6, 1e-12);
  int x1 = lp.addColumn(1, {{0, 1}, {1, 3}, {2, 1}});
  ASSERT_TRUE(lp.solve(steps));
  EXPECT_NEAR(lp.objective(), 4, 1e-12);
  EXPECT_NEAR(lp.value(x1), 1, 1e-12);
  EXPECT_NEAR(lp.value(x2), 3, 1e-12);
  EXPECT_NEAR(lp.duals()[1], 1, 1e-12);
  EXPECT_NEAR(lp.duals()[2], -2, 1e-12);
}

// A master of more rows than a workshop code's, whose inverse is a file of
// etas rebuilt now and then: at the end its prices must still prove the
// optimum, feasible for every column and worth as much as the solution
// costs.
TEST(Lp, ManyRowsEndWithPricesThatProveTheOptimum) {
  std::mt19937 rng(3);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr int rows = 150;
  std::vector<double> rhs;
  for (int i = 0; i < rows; ++i)
    rhs.push_back(pick(1, 9));
  Lp lp(rhs, std::vector<bool>(rows, false), 100);
  std::vector<std::pair<double, std::vector<Lp::Entry>>> columns;
  for (int i = 0; i < rows; ++i)
    columns.push_back({2.0, {{i, 1}}});
  Steps steps(plenty);
  for (int batch = 0; batch < 3; ++batch) {
    for (int c = 0; c < 300; ++c) {
      std::map<int, double> entries;
      for (int k = pick(2, 6); k > 0; --k)
        entries[pick(0, rows - 1)] += pick(1, 3);
      columns.push_back({pick(10, 20) / 10.0, {}});
      for (auto [row, v] : entries)
        columns.back().second.push_back({row, v});
      lp.addColumn(columns.back().first, columns.back().second);
    }
    if (batch == 0)
      for (int i = 0; i < rows; ++i)
        lp.addColumn(columns[static_cast<std::size_t>(i)].first,
                     columns[static_cast<std::size_t>(i)].second);
    ASSERT_TRUE(lp.solve(steps));
  }
  std::vector<double> covered(rows, 0.0);
  double priced = 0;
  for (int i = 0; i < rows; ++i) {
    EXPECT_GE(lp.duals()[static_cast<std::size_t>(i)], -1e-9);
    priced += lp.duals()[static_cast<std::size_t>(i)] * rhs[static_cast<std::size_t>(i)];
  }
  for (const auto& [cost, entries] : columns) {
    double reduced = cost;
    for (const Lp::Entry& e : entries)
      reduced -= lp.duals()[static_cast<std::size_t>(e.row)] * e.value;
    EXPECT_GE(reduced, -1e-7);
  }
  EXPECT_NEAR(priced, lp.objective(), 1e-7 * lp.objective());
  EXPECT_FALSE(lp.artificial());
}

TEST(Lp, UncoveredRowKeepsItsArtificialStart) {
  Lp lp({2, 1}, {false, true}, 100);
  lp.addColumn(1, {{0, 1}, {1, 1}});
  Steps steps(plenty);
  ASSERT_TRUE(lp.solve(steps));
  EXPECT_TRUE(lp.artificial());
}

// A master started from another's basis goes on from there: a column its
// branch forbids leaves the basis for good, and a basis whose values are
// not all at least zero is refused.
TEST(Lp, RestartsFromABasis) {
  Lp lp({4, 6}, {false, false}, 100);
  int x1 = lp.addForbidden(100, {{0, 1}, {1, 3}});
  int x2 = lp.addColumn(1, {{0, 2}, {1, 1}});
  int x3 = lp.addColumn(1.5, {{0, 1}, {1, 3}});
  Steps steps(plenty);
  EXPECT_FALSE(lp.restart({x2, lp.slack(1)}, steps));
  ASSERT_TRUE(lp.restart({x1, x2}, steps));
  EXPECT_NEAR(lp.objective(), 100 * 1.6 + 1.2, 1e-9);
  EXPECT_TRUE(lp.artificial());
  ASSERT_TRUE(lp.solve(steps));
  EXPECT_EQ(lp.value(x1), 0);
  EXPECT_NEAR(lp.value(x3), 1.6, 1e-12);
  EXPECT_NEAR(lp.objective(), 3.6, 1e-12);
  EXPECT_FALSE(lp.artificial());
}

TEST(Lp, StopsWhenTheStepsRunOut) {
  Lp lp({4, 6}, {false, false}, 100);
  lp.addColumn(1, {{0, 1}, {1, 3}});
  Steps steps(1);
  EXPECT_FALSE(lp.solve(steps));
}

// Both forms of the basis inverse against the basis itself, through pivots
// and rebuilds: what it solves a column into rebuilds the column from the
// basic ones, and the prices it gives each basic column pay its cost. The
// basis starts as the identity, as the LP's does, and single entries enter
// too, surplus columns among them, onto rows whose start is still basic.
TEST(Inverse, SolvesAndPricesTheBasisInBothForms) {
  for (int rows : {12, 120}) {
    std::mt19937 rng(static_cast<std::uint32_t>(rows));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto sparse = [&] {
      if (pick(0, 9) == 0) // a surplus column
        return std::vector<Entry>{{pick(0, rows - 1), -1.0}};
      std::map<int, double> entries;
      for (int k = pick(1, 5); k > 0; --k)
        entries[pick(0, rows - 1)] += pick(1, 3);
      std::vector<Entry> column;
      for (auto [row, v] : entries)
        column.push_back({row, v});
      return column;
    };
    std::vector<std::vector<Entry>> columns;
    std::vector<int> basic;
    for (int i = 0; i < rows; ++i) {
      basic.push_back(static_cast<int>(columns.size()));
      columns.push_back({{i, 1.0}});
    }
    auto byIndex = [&](int j) {
      return std::span<const Entry>(columns[static_cast<std::size_t>(j)]);
    };
    auto expectInverse = [&](const Inverse& inv, const std::string& when) {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + when);
      std::vector<Entry> a = sparse();
      std::vector<double> alpha(static_cast<std::size_t>(rows)), rebuilt(alpha.size(), 0.0);
      inv.solve(a, alpha);
      for (std::size_t p = 0; p < alpha.size(); ++p)
        for (const Entry& e : byIndex(basic[p]))
          rebuilt[static_cast<std::size_t>(e.row)] += alpha[p] * e.value;
      for (const Entry& e : a)
        rebuilt[static_cast<std::size_t>(e.row)] -= e.value;
      for (double v : rebuilt)
        EXPECT_NEAR(v, 0, 1e-9);
      std::vector<double> cost, y(alpha.size());
      for (int i = 0; i < rows; ++i)
        cost.push_back(pick(0, 20) / 10.0);
      inv.price(cost, y);
      for (std::size_t p = 0; p < cost.size(); ++p) {
        double paid = 0;
        for (const Entry& e : byIndex(basic[p]))
          paid += y[static_cast<std::size_t>(e.row)] * e.value;
        EXPECT_NEAR(paid, cost[p], 1e-9);
      }
    };
    std::unique_ptr<Inverse> inv = Inverse::of(rows);
    Steps steps(plenty);
    std::vector<double> alpha(static_cast<std::size_t>(rows));
    for (int pivot = 1; pivot <= 250; ++pivot) {
      columns.push_back(sparse());
      inv->solve(columns.back(), alpha);
      auto p = static_cast<std::size_t>(
          std::max_element(alpha.begin(), alpha.end(),
                           [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
          alpha.begin());
      inv->pivot(p, alpha);
      basic[p] = static_cast<int>(columns.size()) - 1;
      if (inv->stale())
        ASSERT_TRUE(inv->rebuild(basic, byIndex, steps));
      if (pivot % 25 == 0)
        expectInverse(*inv, "pivot " + std::to_string(pivot));
    }
    ASSERT_TRUE(inv->rebuild(basic, byIndex, steps));
    expectInverse(*inv, "rebuilt");
  }
}

// The best worth by trying every count of every piece.
double enumerate(const std::vector<double>& value, const std::vector<units>& weight,
                 const std::vector<std::int64_t>& most, units room, std::size_t i = 0) {
  if (i == value.size())
    return 0;
  double best = 0;
  for (std::int64_t n = 0; n <= most[i] && n * weight[i] <= room; ++n)
    best = std::max(best, static_cast<double>(n) * value[i] +
                              enumerate(value, weight, most, room - n * weight[i], i + 1));
  return best;
}

// p is a packing: within most of each piece and the capacity, worth its value.
void expectPacking(const Packing& p, const std::vector<double>& value,
                   const std::vector<units>& weight, const std::vector<std::int64_t>& most,
                   units capacity, double tolerance) {
  units load = 0;
  double worth = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    EXPECT_LE(p.count[i], most[i]);
    load += p.count[i] * weight[i];
    worth += static_cast<double>(p.count[i]) * value[i];
  }
  EXPECT_LE(load, capacity);
  EXPECT_NEAR(worth, p.value, tolerance);
}

TEST(Knapsack, MatchesEnumeration) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    std::size_t n = static_cast<std::size_t>(pick(1, 6));
    std::vector<double> value;
    std::vector<units> weight;
    std::vector<std::int64_t> most;
    for (std::size_t i = 0; i < n; ++i) {
      weight.push_back(pick(100, 3000));
      value.push_back(pick(0, 4) == 0 ? 0
                                      : static_cast<double>(weight.back()) * pick(50, 150) / 100);
      most.push_back(pick(1, 5));
    }
    // Several bar lengths priced in one call, each as if alone.
    std::vector<units> capacities{pick(500, 6000), pick(500, 6000), pick(500, 6000)};
    Steps steps(plenty);
    std::vector<Packing> packings = knapsack(value, weight, most, capacities, steps);
    ASSERT_EQ(packings.size(), capacities.size());
    for (std::size_t k = 0; k < capacities.size(); ++k) {
      SCOPED_TRACE("round " + std::to_string(round) + ", capacity " + std::to_string(k));
      const Packing& p = packings[k];
      double expected = enumerate(value, weight, most, capacities[k]);
      EXPECT_NEAR(p.value, expected, 1e-9);
      EXPECT_EQ(p.upper, p.value);
      expectPacking(p, value, weight, most, capacities[k], 1e-9);
    }
  }
}

TEST(Knapsack, CutShortStillBoundsTheOptimum) {
  std::vector<double> value{7, 5.5, 3.2, 1.1};
  std::vector<units> weight{700, 560, 330, 120};
  std::vector<std::int64_t> most{3, 4, 5, 9};
  Steps steps(2);
  Packing p = knapsack(value, weight, most, {2000}, steps)[0];
  double expected = enumerate(value, weight, most, 2000);
  EXPECT_LE(p.value, expected);
  EXPECT_GE(p.upper, expected);
}

// The branch and bound of one capacity with every node computing its own
// bound again after its parent computed it to decide whether to go on:
// what the search must match in packing and steps, with the node limit of
// 4,000 of the real one.
struct PlainSearch {
  std::vector<std::size_t> order;
  const std::vector<double>& value;
  const std::vector<units>& weight;
  std::vector<std::int64_t> most, count, bestCount;
  double best = 0;
  std::int64_t nodes = 0;
  Steps& steps;
  bool cut = false;

  double fill(std::size_t k, units room) const {
    double v = 0;
    for (; k < order.size() && room > 0; ++k) {
      std::size_t i = order[k];
      if (weight[i] * most[i] <= room) {
        room -= weight[i] * most[i];
        v += value[i] * static_cast<double>(most[i]);
      } else {
        v += value[i] * static_cast<double>(room) / static_cast<double>(weight[i]);
        room = 0;
      }
    }
    return v;
  }

  void go(std::size_t k, units room, double worth) {
    if (cut || ++nodes > 4'000 || !steps.spend(static_cast<std::int64_t>(order.size() - k) + 1)) {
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
    for (std::int64_t n = std::min(most[i], room / weight[i]); n >= 0 && !cut; --n) {
      count[i] = n;
      go(k + 1, room - n * weight[i], worth + value[i] * static_cast<double>(n));
      if (n > 0 &&
          worth + value[i] * static_cast<double>(n - 1) + fill(k + 1, room - (n - 1) * weight[i]) <=
              best)
        break;
    }
    count[i] = 0;
  }

  PlainSearch(const std::vector<double>& v, const std::vector<units>& w,
              const std::vector<std::int64_t>& m, units capacity, Steps& s)
      : value(v), weight(w), most(v.size(), 0), count(v.size(), 0), steps(s) {
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i] > 0 && w[i] <= capacity && m[i] > 0) {
        order.push_back(i);
        most[i] = std::min(m[i], capacity / w[i]);
      }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return v[a] * static_cast<double>(w[b]) > v[b] * static_cast<double>(w[a]);
    });
    units room = capacity;
    for (std::size_t i : order) {
      count[i] = std::min(most[i], room / w[i]);
      room -= count[i] * w[i];
      best += v[i] * static_cast<double>(count[i]);
    }
    bestCount = count;
    std::fill(count.begin(), count.end(), 0);
    go(0, capacity, 0);
  }
};

// The search takes each node's bound from its parent: the same packings at
// the same steps, whether it finishes or runs out of steps.
TEST(Knapsack, SamePackingAndStepsAsBoundingEveryNodeAfresh) {
  std::mt19937 rng(23);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    std::vector<double> value;
    std::vector<units> weight;
    std::vector<std::int64_t> most;
    for (int i = pick(2, 14); i > 0; --i) {
      weight.push_back(pick(100, 2600));
      value.push_back(static_cast<double>(weight.back()) * pick(900, 1100) / 1000);
      most.push_back(pick(1, 12));
    }
    units capacity = pick(2000, 7000);
    std::int64_t limit = round % 2 == 0 ? plenty : pick(1, 3000);
    Steps plainSteps(limit), steps(limit);
    PlainSearch plain(value, weight, most, capacity, plainSteps);
    // Past the node limit the table answers, which the plain search lacks.
    if (plain.cut && !plainSteps.spent())
      continue;
    Packing p = knapsack(value, weight, most, {capacity}, steps)[0];
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(steps.done(), plainSteps.done());
    EXPECT_EQ(p.count, plain.bestCount);
    EXPECT_EQ(p.value, plain.best);
  }
}

Problem withStock(std::vector<Stock> stock, std::int64_t pieces = 100) {
  return {{1000}, {pieces}, std::move(stock)};
}

TEST(Bound, RoundsUpToTotalsOfWholeBars) {
  struct Case {
    Problem problem;
    units least, expected;
  };
  const Case cases[] = {
      {withStock({{6000, 0, true}}), 47300, 48000},
      {withStock({{6000, 0, true}}), 48000, 48000},
      {withStock({{5000, 1, false}, {6000, 0, true}}), 5000, 5000},
      {withStock({{5000, 1, false}, {6000, 0, true}}), 5001, 6000},
      {withStock({{5000, 1, false}, {6000, 0, true}}), 10500, 11000},
      {withStock({{5000, 1, false}, {6000, 0, true}}), 16500, 17000},
      {withStock({{5000, 10, false}, {6000, 0, true}}), 14800, 15000},
      // Two pieces take two bars at most.
      {withStock({{5000, 10, false}, {6000, 0, true}}, 2), 14800, 16000},
      // Nothing to buy: the bars on hand alone.
      {withStock({{7000, 2, false}, {9000, 1, false}}), 7001, 9000},
      {withStock({{7000, 2, false}, {9000, 1, false}}), 14001, 16000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(roundUp(c.problem, c.least), c.expected) << c.least;
}

// The case of the issue: bar 6000, kerf 4.
Problem issueCase() {
  return problemOf({{2909, 12}, {2540, 1}, {1250, 2}, {491, 1}, {473, 13}}, 4, {}, 6000);
}

// One bar of the first length for each piece: valid and far from the least
// material.
Solution barPerPiece(const Problem& p) {
  Solution start;
  for (std::size_t i = 0; i < p.cost.size(); ++i) {
    Cut one{0, std::vector<std::int64_t>(p.cost.size(), 0)};
    one.count[i] = 1;
    start.push_back({one, p.demand[i]});
  }
  return start;
}

TEST(Search, ClosesTheGapOfTheGreedyPacking) {
  Problem p = issueCase();
  Solution start = barPerPiece(p);
  ASSERT_TRUE(valid(p, start));
  std::vector<Cut> pool;
  Steps steps(plenty);
  Outcome o = assess(p, start, pool, steps);
  EXPECT_EQ(o.bound, 48000);
  EXPECT_FALSE(o.proven);
  improve(p, pool, o, steps);
  EXPECT_TRUE(valid(p, o.best));
  EXPECT_EQ(o.used, 48000);
  EXPECT_EQ(rank(p, o.best).bars, 8);
  EXPECT_TRUE(o.proven);
}

// The prices a relaxation ends with bound what is left of its problem once
// bars are fixed, the whole part of its solution and then one bar more of
// a cut; a dive prunes by them, so a bound above the relaxation of what is
// left would cut off packings. Bars on hand of 6500 and 7000 are worth
// more than bought ones, so the prices of their limits count.
TEST(Relax, PricesBoundWhatIsLeftAfterFixingBars) {
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 30; ++round) {
    std::vector<std::pair<units, std::int64_t>> pieces;
    for (int i = 0, n = pick(4, 12); i < n; ++i)
      pieces.push_back({pick(300, 2600) * 1000, pick(1, 20)});
    std::vector<StockEntry> stock{
        {5'000'000, pick(0, 3)}, {6'500'000, pick(1, 4)}, {7'000'000, pick(1, 4)}};
    Problem p = problemOf(pieces, 4000, stock, 6'000'000);
    std::vector<Cut> pool;
    Steps steps(plenty);
    Relaxation whole = relax(p, pool, unlimited, steps);
    ASSERT_FALSE(whole.prices.value.empty()) << round;
    Problem rest = p;
    Solution fixed;
    roundDown(rest, pool, whole.x, fixed);
    std::vector<Problem> left{rest};
    for (std::size_t k = 0; k < whole.x.size(); ++k) {
      Problem after = rest;
      Solution more;
      if (whole.x[k] > 0 && take(after, pool[k], 1, more) > 0)
        left.push_back(after);
    }
    for (const Problem& q : left) {
      if (std::all_of(q.demand.begin(), q.demand.end(), [](std::int64_t d) { return d == 0; }))
        continue;
      // Nothing is enough: the bound of the prices alone, before any pricing.
      units inherited = relax(q, pool, 0, steps, {{}, &whole.prices}).bound;
      units own = relax(q, pool, unlimited, steps).bound;
      EXPECT_LE(inherited, own) << round;
    }
  }
}

// A code of a hundred lengths, whose master gets exchanges of a longer piece
// for a shorter one: the solution handed on is in cuts alone, each within
// its bar, cutting every piece, and in as many bars as the bound.
TEST(Relax, ExchangesLeaveASolutionOfCutsAlone) {
  std::mt19937 rng(8);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::map<units, std::int64_t> counts;
  while (counts.size() < 100)
    counts[pick(300, 2900) * 1000] = pick(1, 4);
  Problem p = problemOf({counts.begin(), counts.end()}, 4000, {}, 6'000'000);
  std::vector<Cut> pool;
  Steps steps(plenty);
  Relaxation rel = relax(p, pool, unlimited, steps);
  ASSERT_TRUE(rel.feasible);
  ASSERT_EQ(rel.x.size(), pool.size());
  std::vector<double> cut(p.cost.size(), 0.0);
  double bars = 0;
  for (std::size_t k = 0; k < pool.size(); ++k) {
    EXPECT_GE(rel.x[k], 0);
    if (rel.x[k] <= 0)
      continue;
    EXPECT_LE(load(p, pool[k]), p.stock[static_cast<std::size_t>(pool[k].length)].S);
    for (std::size_t i = 0; i < cut.size(); ++i)
      cut[i] += rel.x[k] * static_cast<double>(pool[k].count[i]);
    bars += rel.x[k];
  }
  for (std::size_t i = 0; i < cut.size(); ++i)
    EXPECT_GE(cut[i], static_cast<double>(p.demand[i]) - 1e-6) << i;
  EXPECT_EQ(static_cast<units>(std::ceil(bars - 1e-6)) * 6'000'000, rel.bound);
}

TEST(Repack, RecutsTheBarsWithRemnantIntoLessMaterial) {
  struct Case {
    const char* why;
    Problem problem;
    Solution start;
    units bound;
    std::int64_t bars;
  };
  const Case cases[] = {
      // 6000 to buy, one 6500 on hand; three 6000 bars hold the pieces
      // exactly, but the start leaves 250 in the 6500 and 250 in a 6000.
      {"one other bar",
       {{4000, 3250, 3000, 2750, 2000}, {1, 1, 2, 1, 1}, {{6000, 0, true}, {6500, 1, false}}},
       {{{1, {0, 1, 1, 0, 0}}, 1}, {{0, {0, 0, 1, 1, 0}}, 1}, {{0, {1, 0, 0, 0, 1}}, 1}},
       18000,
       3},
      // Four bars hold the pieces, but no bar alone can take the remnant of
      // another, nor can three bars be cut into two; only pieces moving
      // among three bars at a time gather the remnant into one bar.
      {"two other bars at once",
       {{3066, 2413, 1924, 452}, {1, 4, 4, 4}, {{6000, 0, true}}},
       {{{0, {0, 1, 1, 1}}, 2},
        {{0, {0, 1, 0, 1}}, 1},
        {{0, {0, 1, 1, 0}}, 1},
        {{0, {1, 0, 1, 1}}, 1}},
       24000,
       4},
  };
  for (const Case& c : cases) {
    Solution s = c.start;
    ASSERT_TRUE(valid(c.problem, s)) << c.why;
    Steps steps(plenty);
    repack(c.problem, c.bound, s, steps);
    EXPECT_TRUE(valid(c.problem, s)) << c.why;
    EXPECT_EQ(rank(c.problem, s).material, c.bound) << c.why;
    EXPECT_EQ(rank(c.problem, s).bars, c.bars) << c.why;
  }
}

TEST(Counts, BranchingProvesAndFindsWhatTheRelaxationCannot) {
  struct Case {
    const char* why;
    Problem problem;
    Solution start;
    units least; // of any packing, which the result must reach
  };
  const Case cases[] = {
      // Three pieces of 3000: a 6000 holds two, a 5000 on hand one. The
      // relaxation cuts one and a half 6000s, rounded up to two 5000s,
      // which hold two pieces only.
      {"the least material",
       {{3000}, {3}, {{5000, 10, false}, {6000, 0, true}}},
       {{{1, {2}}, 1}, {{0, {1}}, 1}},
       11000},
      {"a packing of the whole counts",
       {{3000}, {3}, {{5000, 10, false}, {6000, 0, true}}},
       {{{0, {1}}, 3}},
       11000},
      // A workshop code with offcuts on hand: the least material cuts two of
      // the four 5300s and one more 6000, which the dives over all lengths
      // missed by most of a bar.
      {"offcuts left on hand",
       {{4444, 2396, 2124, 1903, 1716, 1317, 177},
        {4, 12, 27, 6, 52, 32, 32},
        {{5300, 4, false}, {6000, 9, true}}},
       {{{1, {1, 0, 0, 0, 0, 1, 1}}, 4},
        {{1, {0, 1, 0, 0, 2, 0, 0}}, 12},
        {{1, {0, 0, 2, 0, 1, 0, 0}}, 13},
        {{1, {0, 0, 1, 2, 0, 0, 0}}, 1},
        {{1, {0, 0, 0, 3, 0, 0, 1}}, 1},
        {{1, {0, 0, 0, 1, 2, 0, 2}}, 1},
        {{0, {0, 0, 0, 0, 3, 0, 0}}, 4},
        {{1, {0, 0, 0, 0, 1, 3, 1}}, 1},
        {{1, {0, 0, 0, 0, 0, 4, 4}}, 6},
        {{1, {0, 0, 0, 0, 0, 1, 0}}, 1}},
       256600},
  };
  for (const Case& c : cases) {
    Solution best = c.start;
    ASSERT_TRUE(valid(c.problem, best)) << c.why;
    std::vector<Cut> pool;
    Steps steps(plenty);
    Outcome o = assess(c.problem, best, pool, steps);
    EXPECT_FALSE(o.proven) << c.why;
    EXPECT_EQ(branchOnCounts(c.problem, o.bound, best, pool, steps), c.least) << c.why;
    EXPECT_TRUE(valid(c.problem, best)) << c.why;
    EXPECT_EQ(rank(c.problem, best).material, c.least) << c.why;
  }
}

// The exhaustive search as plainly as it reads: one call per cost of every
// filling of every bar, a step each. The search counts its steps so, and
// must find the same packing and stop at the same step.
struct EveryFilling {
  const Problem& problem;
  Steps& steps;
  units below;
  std::vector<std::int64_t> left, used;
  std::vector<Cut> bars;
  std::optional<std::vector<Cut>> found;
  units material = 0, costLeft = 0;
  bool cut = false;

  void go() {
    if (cut || (cut = !steps.spend(static_cast<std::int64_t>(left.size()) + 1)))
      return;
    if (material + costLeft >= below)
      return;
    std::size_t first = 0;
    while (first < left.size() && left[first] == 0)
      ++first;
    if (first == left.size()) {
      found = bars;
      below = material;
      return;
    }
    for (std::size_t j = 0; j < problem.stock.size() && !cut; ++j) {
      const Stock& s = problem.stock[j];
      if (s.S < problem.cost[first] || used[j] >= s.limit())
        continue;
      bars.push_back({static_cast<int>(j), std::vector<std::int64_t>(left.size(), 0)});
      ++used[j];
      material += s.S;
      fill(first, s.S, true);
      material -= s.S;
      --used[j];
      bars.pop_back();
    }
  }

  void fill(std::size_t i, units room, bool mustTake) {
    if (cut || (cut = !steps.spend(1)))
      return;
    if (i == left.size()) {
      for (std::size_t k = 0; k < left.size(); ++k)
        if (left[k] > 0 && problem.cost[k] <= room)
          return;
      go();
      return;
    }
    for (std::int64_t n = std::min(left[i], room / problem.cost[i]);
         n >= (mustTake ? 1 : 0) && !cut; --n) {
      bars.back().count[i] = n;
      left[i] -= n;
      costLeft -= n * problem.cost[i];
      fill(i + 1, room - n * problem.cost[i], false);
      costLeft += n * problem.cost[i];
      left[i] += n;
    }
    bars.back().count[i] = 0;
  }
};

TEST(Exhaust, SameAnswerAndStepsAsTryingEveryFilling) {
  std::mt19937 rng(15);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    Problem p;
    std::set<units, std::greater<>> costs;
    for (int i = pick(1, 8); i > 0; --i)
      costs.insert(pick(3, 64) * 50); // often filling a bar exactly
    p.cost.assign(costs.begin(), costs.end());
    units total = 0;
    for (units c : p.cost) {
      p.demand.push_back(pick(0, 5) == 0 ? 0 : pick(1, 4));
      total += p.demand.back() * c;
    }
    std::set<units> lengths;
    for (int j = pick(1, 3); j > 0; --j)
      lengths.insert(pick(30, 70) * 100);
    for (units S : lengths)
      p.stock.push_back({S, pick(0, 3), pick(0, 2) > 0});
    units below = total + pick(0, 8000);
    for (std::int64_t budget : {200'000, 3'000, 400, 40}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", budget " + std::to_string(budget));
      // Reports every few steps, as the outer search does.
      std::int64_t ticks = 0, plainTicks = 0;
      Steps steps(budget, 7, [&](std::int64_t) { ++ticks; });
      Steps plainSteps(budget, 7, [&](std::int64_t) { ++plainTicks; });
      Exhaustion e = exhaust(p, below, steps);
      EveryFilling plain{p, plainSteps, below, p.demand, std::vector<std::int64_t>(p.stock.size())};
      for (std::size_t i = 0; i < p.cost.size(); ++i)
        plain.costLeft += p.demand[i] * p.cost[i];
      plain.go();
      EXPECT_EQ(steps.done(), plainSteps.done());
      EXPECT_EQ(ticks, plainTicks);
      EXPECT_EQ(e.finished, !plain.cut);
      ASSERT_EQ(e.found.has_value(), plain.found.has_value());
      if (e.found) {
        Solution expected;
        for (const Cut& c : *plain.found) {
          auto same = std::find_if(expected.begin(), expected.end(),
                                   [&](const Use& u) { return u.cut == c; });
          if (same != expected.end())
            ++same->bars;
          else
            expected.push_back({c, 1});
        }
        ASSERT_EQ(e.found->size(), expected.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
          EXPECT_EQ(e.found->at(k).cut, expected[k].cut);
          EXPECT_EQ(e.found->at(k).bars, expected[k].bars);
        }
      }
      // Without reports the steps are counted in bulk.
      Steps bulk(budget);
      Exhaustion b = exhaust(p, below, bulk);
      EXPECT_EQ(bulk.done(), plainSteps.done());
      EXPECT_EQ(b.finished, e.finished);
    }
  }
}

// m bars of S cut at random points into pieces of 5 to 40 % of the bar:
// a packing at the bound leaves no remnant in any bar.
Problem cutBars(std::uint32_t seed, int m, int S) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::map<units, std::int64_t> counts;
  for (int b = 0; b < m; ++b) {
    int left = S;
    while (left > S * 2 / 5) {
      int L = pick(S / 20, std::min(S * 2 / 5, left - S / 20));
      ++counts[L];
      left -= L;
    }
    ++counts[left];
  }
  return problemOf({counts.begin(), counts.end()}, 0, {}, S);
}

// A search, not a proof: it finds the packing of most such pieces, and what
// it finds is one.
TEST(Fill, PacksPiecesCutFromWholeBarsIntoAsManyBars) {
  int found = 0;
  for (std::uint32_t seed = 0; seed < 12; ++seed) {
    int m = 20 + static_cast<int>(seed) * 5;
    Problem p = cutBars(seed, m, 10000);
    Steps steps(plenty);
    if (auto packed = fill(p, units{m} * 10000 + 1, steps)) {
      ++found;
      EXPECT_TRUE(valid(p, *packed)) << seed;
      EXPECT_EQ(rank(p, *packed).material, units{m} * 10000) << seed;
    }
    // No packing uses less than the pieces.
    Steps more(plenty);
    EXPECT_FALSE(fill(p, units{m} * 10000, more)) << seed;
  }
  EXPECT_GE(found, 10);
}

// Pieces cut from whole bars that one order of equally full fillings alone
// leaves a bar over within the same steps: those whose shortest piece is
// longest first on 1017, the fewest pieces first on the 200 bars, fillings
// as found (longest pieces first) on all six.
TEST(Fill, PacksCutBarsThatOneOrderOfFillingsLeavesABarOver) {
  for (auto [seed, m] :
       {std::pair{1004U, 40}, {1016U, 40}, {1017U, 60}, {1049U, 60}, {1000U, 200}, {1008U, 200}}) {
    Problem p = cutBars(seed, m, 10000);
    Steps steps(20'000'000);
    std::optional<Solution> packed = fill(p, units{m} * 10000 + 1, steps);
    ASSERT_TRUE(packed) << seed;
    EXPECT_TRUE(valid(p, *packed)) << seed;
    EXPECT_EQ(rank(p, *packed).material, units{m} * 10000) << seed;
  }
}

// With remnant to spare and lengths on hand in limited numbers, what it
// finds is a packing within the stock and below the material asked.
TEST(Fill, KeepsTheStockAndStaysBelow) {
  std::mt19937 rng(9);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int found = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::pair<units, std::int64_t>> pieces;
    for (int i = 0, n = pick(2, 12); i < n; ++i)
      pieces.push_back({pick(300, 2900), pick(1, 8)});
    std::vector<StockEntry> stock{{6500, pick(0, 3)}, {5000, pick(0, 3)}};
    Problem p = problemOf(pieces, 4, stock, 6000);
    units below = quickBound(p) + pick(0, 2) * 6000;
    Steps steps(1'000'000);
    if (auto packed = fill(p, below, steps)) {
      ++found;
      EXPECT_TRUE(valid(p, *packed)) << round;
      EXPECT_LT(rank(p, *packed).material, below) << round;
    }
  }
  EXPECT_GT(found, 20);
}

// Assessed and improved from a bar per piece with the budgets "optimal" gives.
Outcome planned(const Problem& p) {
  std::vector<Cut> pool;
  Steps assessing(sized(20'000'000, p));
  Outcome o = assess(p, barPerPiece(p), pool, assessing);
  Steps searching(sized(100'000'000, p));
  improve(p, pool, o, searching);
  return o;
}

// The whole search: pieces cut from 40 bars go back into 40 bars, proven,
// where the dives through the relaxation alone end a bar over.
TEST(Search, PacksPiecesCutFromWholeBarsIntoAsManyBars) {
  for (std::uint32_t seed = 100; seed < 103; ++seed) {
    Problem p = cutBars(seed, 40, 10000);
    Outcome o = planned(p);
    EXPECT_TRUE(valid(p, o.best)) << seed;
    EXPECT_EQ(o.used, 400'000) << seed;
    EXPECT_TRUE(o.proven) << seed;
  }
}

} // namespace
} // namespace qz::solver

namespace qz::solver {
namespace {

// Prices proportional to the lengths, as column generation ends with them,
// blow up the branch and bound; one table over capacities answers every
// bar length, pieces in any number or limited to fewer than fit.
TEST(Knapsack, PricesProportionalToLengths) {
  std::mt19937 rng(11);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 20; ++round) {
    std::vector<double> value;
    std::vector<units> weight;
    std::vector<std::int64_t> most;
    for (int i = 0; i < 30; ++i) {
      weight.push_back(pick(150, 2600) * 1000 + 4000);
      value.push_back(static_cast<double>(weight.back()) / 6e6 * (1 + pick(-3, 3) * 1e-4));
      most.push_back(pick(1, 20));
    }
    // Plain table over millimetres, counts one by one.
    std::vector<double> best(7001, 0.0);
    for (std::size_t i = 0; i < value.size(); ++i)
      for (std::int64_t k = 0; k < most[i]; ++k)
        for (auto c = static_cast<std::size_t>(7000);
             c >= static_cast<std::size_t>(weight[i] / 1000); --c)
          best[c] =
              std::max(best[c], best[c - static_cast<std::size_t>(weight[i] / 1000)] + value[i]);
    const std::vector<units> capacities{5'000'000, 6'000'000, 6'500'000, 7'000'000};
    Steps steps(plenty);
    std::vector<Packing> packings = knapsack(value, weight, most, capacities, steps);
    for (std::size_t k = 0; k < capacities.size(); ++k) {
      const Packing& p = packings[k];
      double expected = best[static_cast<std::size_t>(capacities[k] / 1000)];
      EXPECT_NEAR(p.value, expected, 1e-12) << round << ", " << capacities[k];
      EXPECT_GE(p.upper, expected - 1e-12);
      expectPacking(p, value, weight, most, capacities[k], 1e-12);
    }
  }
}

// Pieces of a fifth to a third of a 100 m bar in whole millimetres, priced
// near their lengths: the search stops short and the quick table does not
// reach 100,000 cells, so only the exact table answers; its runners-up are
// packings too, each of less worth.
TEST(Knapsack, ExactReachesBarsTheQuickTableDoesNot) {
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<double> value;
  std::vector<units> weight;
  std::vector<std::int64_t> most(150, 1);
  for (std::size_t i = 0; i < most.size(); ++i) {
    weight.push_back(pick(20'000, 35'000) * 1000);
    value.push_back(static_cast<double>(weight.back()) / 1e8 * (1 + pick(-3, 3) * 1e-4));
  }
  std::vector<double> best(100'001, 0.0);
  for (std::size_t i = 0; i < value.size(); ++i)
    for (auto w = static_cast<std::size_t>(weight[i] / 1000), c = best.size() - 1; c >= w; --c)
      best[c] = std::max(best[c], best[c - w] + value[i]);
  const units capacity = 100'000'000;
  Steps quickSteps(plenty), exactSteps(plenty);
  Packing quick = knapsack(value, weight, most, {capacity}, quickSteps)[0];
  Packing exact = knapsack(value, weight, most, {capacity}, exactSteps, true)[0];
  EXPECT_GT(quick.upper, best.back() + 1e-9);
  EXPECT_NEAR(exact.value, best.back(), 1e-12);
  EXPECT_EQ(exact.upper, exact.value);
  ASSERT_FALSE(exact.more.empty());
  EXPECT_LE(exact.more.size(), 8U);
  double above = exact.value;
  for (const Packing& p : exact.more) {
    expectPacking(p, value, weight, most, capacity, 1e-12);
    EXPECT_LT(p.value, above);
    above = p.value;
  }
}

// 200 pieces of 20 to 35 % of the bar: the relaxation's bound, which the
// exact table settles, proves these codes' packings; with the quick search
// alone it stayed a bar or more below.
TEST(Search, ProvesPiecesOfAFifthToAThirdOfTheBar) {
  for (std::uint32_t seed : {1U, 2U, 3U}) {
    std::mt19937 rng(seed);
    std::map<units, std::int64_t> counts;
    for (int i = 0; i < 200; ++i)
      ++counts[std::uniform_int_distribution<units>(20'000, 35'000)(rng)];
    Problem p = problemOf({counts.begin(), counts.end()}, 0, {}, 100'000);
    Outcome o = planned(p);
    EXPECT_TRUE(valid(p, o.best)) << seed;
    EXPECT_TRUE(o.proven) << seed << ": " << o.used << " over " << o.bound;
  }
}

// Best fit per case: the bars it cuts as (length, pieces per cost), or none
// where the stock runs out.
TEST(BestFit, FillsTheFullestBarsAndShortensThemToWhatIsLeft) {
  struct Case {
    std::string name;
    std::vector<units> cost;
    std::vector<std::int64_t> demand;
    std::vector<Stock> stock;
    std::optional<std::map<std::pair<int, std::vector<std::int64_t>>, std::int64_t>> bars;
  };
  std::vector<Case> cases{
      {"fullest bar first",
       {6, 5, 4, 3, 2},
       {1, 1, 1, 1, 1},
       {{10, 0, true}},
       std::map<std::pair<int, std::vector<std::int64_t>>, std::int64_t>{
           {{0, {1, 0, 1, 0, 0}}, 1}, {{0, {0, 1, 0, 1, 1}}, 1}}},
      {"new bars of the longest length, then as short as they can be",
       {7, 4},
       {2, 1},
       {{8, 1, false}, {12, 0, true}},
       std::map<std::pair<int, std::vector<std::int64_t>>, std::int64_t>{{{1, {1, 1}}, 1},
                                                                         {{0, {1, 0}}, 1}}},
      {"the stock runs out", {6}, {2}, {{10, 1, false}}, std::nullopt},
  };
  for (const Case& c : cases) {
    Problem p{c.cost, c.demand, c.stock};
    std::optional<Solution> s = bestFit(p);
    ASSERT_EQ(s.has_value(), c.bars.has_value()) << c.name;
    if (!s)
      continue;
    EXPECT_TRUE(valid(p, *s)) << c.name;
    std::map<std::pair<int, std::vector<std::int64_t>>, std::int64_t> bars;
    for (const Use& u : *s)
      bars[{u.cut.length, u.cut.count}] += u.bars;
    EXPECT_EQ(bars, *c.bars) << c.name;
  }
}

// Rounding a relaxation that leaves every piece to best fit: cutting the
// bars anew within the steps given keeps a packing and wins back the bar
// that best fit leaves over on 300 pieces of 300 to 3,000 mm.
TEST(Rounded, CutsTheBarsFittedBestAnewWithinItsSteps) {
  for (std::uint32_t seed : {1U, 5U}) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<std::pair<units, std::int64_t>> pieces;
    for (int i = 0; i < 300; ++i)
      pieces.push_back({pick(300, 3000), 1});
    Problem p = problemOf(pieces, 4, {}, 6000);
    Steps none(0), some(2'000'000);
    std::optional<Solution> fitted = rounded(p, {}, {}, 0, none);
    std::optional<Solution> recut = rounded(p, {}, {}, 2'000'000, some);
    ASSERT_TRUE(fitted && recut) << seed;
    EXPECT_EQ(rank(p, *fitted).material, rank(p, *bestFit(p)).material) << seed;
    EXPECT_TRUE(valid(p, *recut)) << seed;
    EXPECT_LT(rank(p, *recut).material, rank(p, *fitted).material) << seed;
  }
}

// Fifteen pieces, one per edge of the Petersen graph, that fill three bars
// in the relaxation (half a bar of each of its six perfect matchings) but
// whole bars only as a perfect matching, and no three matchings cover the
// graph; beside them pieces on the grid of 40,808 cut from whole bars. The
// relaxation's bound is a bar short; the odd pieces' grouping is not.
Problem petersen(std::int64_t cutBars) {
  std::map<units, std::int64_t> counts;
  for (units L : {1763198, 1762909, 1762888, 1763467, 1681941, 1722420, 1844592, 1803839, 1843968,
                  1803380, 1844409, 1762995, 1762648, 1803046, 1762732})
    ++counts[L];
  for (std::int64_t b = 0; b < cutBars; b += 2)
    for (units L : {2652520, 2652520, 3591104, 2244440, 3101408, 3550296})
      ++counts[L];
  return problemOf({counts.begin(), counts.end()}, 0, {}, 8'896'144);
}

// The relaxation covers the gadget with half bars of its six perfect
// matchings, a bar below the optimum; the subset-row cuts close that gap,
// and never past the optimum, however far above it the packing known is.
TEST(Cuts, TripletsCloseTheGadgetsGapAndNoMore) {
  constexpr units S = 8'896'144;
  for (std::int64_t bars : {0, 2, 20}) {
    Problem p = petersen(bars);
    Steps steps(plenty);
    EXPECT_EQ(cutBound(p, (bars + 3) * S, (bars + 6) * S, {}, steps), (bars + 4) * S) << bars;
  }
}

// Every piece in a bar of its own: a packing to start from.
Solution barEach(const Problem& p) {
  Solution s;
  for (std::size_t i = 0; i < p.cost.size(); ++i) {
    Cut c{0, std::vector<std::int64_t>(p.cost.size(), 0)};
    c.count[i] = 1;
    if (p.demand[i] > 0)
      s.push_back({c, p.demand[i]});
  }
  return s;
}

// The gadget's optimum lies a bar above its relaxation, which branching on
// the count of bars cannot see with one length; branching on pairs proves
// it and finds the packing, from one piece a bar.
TEST(Pairs, BranchingRaisesTheGadgetsBoundAndFindsItsPacking) {
  constexpr units S = 8'896'144;
  for (std::int64_t bars : {0, 2}) {
    Problem p = petersen(bars);
    ASSERT_TRUE(pairsApply(p));
    Solution best = barEach(p);
    Steps steps(plenty);
    EXPECT_EQ(branchOnPairs(p, (bars + 3) * S, best, {}, steps), (bars + 4) * S) << bars;
    EXPECT_TRUE(valid(p, best)) << bars;
    EXPECT_EQ(rank(p, best).material, (bars + 4) * S) << bars;
  }
}

// On random codes of one length, some pieces alike, some with trims, some
// roots started from cuts: with
// steps enough, the bound and the packing are the exhaustive search's
// optimum; with few, the bound never passes it and the packing stays valid.
TEST(Pairs, BranchingAgreesWithTheExhaustiveSearch) {
  std::mt19937 rng(40);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int proven = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::map<units, std::int64_t> counts;
    for (int n = pick(6, 14); n > 0; --n)
      ++counts[pick(15, 70) * 10];
    Saw saw;
    if (round % 3 == 0)
      saw.trimFront = saw.trimEnd = 5;
    Problem p = problemOf({counts.begin(), counts.end()}, 0, {}, 1000, saw);
    ASSERT_TRUE(pairsApply(p));
    Steps exact(plenty);
    Exhaustion e = exhaust(p, rank(p, barEach(p)).material + 1, exact);
    ASSERT_TRUE(e.finished && e.found);
    units optimum = rank(p, *e.found).material;
    units start = roundUp(p, trivialBound(p));
    // Every other code starts its root from the optimum's cuts, whose
    // pieces alike come in turns.
    std::vector<Cut> warm;
    if (round % 2 == 1)
      for (const Use& u : *e.found)
        warm.push_back(u.cut);
    for (std::int64_t budget : {plenty, std::int64_t{2'000}}) {
      Solution best = barEach(p);
      Steps steps(budget);
      units bound = branchOnPairs(p, start, best, warm, steps);
      EXPECT_TRUE(valid(p, best));
      EXPECT_LE(bound, optimum);
      EXPECT_GE(rank(p, best).material, optimum);
      if (budget == plenty) {
        EXPECT_EQ(bound, optimum);
        EXPECT_EQ(rank(p, best).material, optimum);
        proven += optimum > start;
      }
    }
  }
  // The gap the branching closes, not only the relaxation's bound met.
  EXPECT_GT(proven, 10);
}

TEST(Residue, OddPiecesThatGroupIntoNoFullBarsRaiseTheBound) {
  constexpr units S = 8'896'144;
  Problem p = petersen(2);
  Steps steps(plenty);
  EXPECT_EQ(residueBound(p, 5 * S, 7 * S, steps), 6 * S);
  // Six bars leave a bar's length of remnant: the odd pieces group.
  EXPECT_EQ(residueBound(p, 6 * S, 7 * S, steps), 6 * S);
  EXPECT_EQ(residueBound(p, 5 * S, 5 * S, steps), 5 * S);

  Problem many = petersen(20);
  Outcome o = planned(many);
  EXPECT_TRUE(valid(many, o.best));
  EXPECT_TRUE(o.proven) << o.used / S << " bars over " << o.bound / S;
  EXPECT_EQ(o.used, 24 * S);
}

} // namespace
} // namespace qz::solver

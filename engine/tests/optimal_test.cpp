// The strategies "optimal" and "stock" and the quality of every plan: the
// cases of the issues, records and stock kept on generated inputs, never
// worse than "best" in their own order, bounds never above the least
// material found by enumeration, and the same failures as "best".
#include "bars.hpp"
#include "solver/solver.hpp"
#include "support.hpp"

#include <map>
#include <random>
#include <set>

namespace qz {
namespace {

using test::mmUnits;
using test::row;

// The sample project: bar 6000, kerf 6, its bars on hand.
Plan samplePlan(std::string_view priority) {
  return test::planOf(
      optimize(test::sampleRows(), {mmUnits(6000), mmUnits(6)}, test::sampleStock(), priority));
}

// With a 4 mm cut for each piece the job needs 46,704 mm: 12 × 2913 + 2544 + 2 × 1254 + 495 + 13 ×
// 477. Seven bars of 6000 hold 42,000, so eight is the fewest possible.
std::vector<CutRow> frameRows() {
  return {row("P1", "2909", "12"), row("P2", "2540", "1"), row("P3", "1250", "2"),
          row("P4", "491", "1"), row("P5", "473", "13")};
}

TEST(Optimal, OneBarLessThanBestOnAWindowFrameJob) {
  Plan best = test::planOf(optimize(frameRows(), {mmUnits(6000), mmUnits(4)}, {}, "best"));
  Plan optimal = test::planOf(optimize(frameRows(), {mmUnits(6000), mmUnits(4)}, {}, "optimal"));
  EXPECT_EQ(best.totalBars, 9);
  EXPECT_EQ(optimal.totalBars, 8);
  test::expectConsistent(optimal);
  ASSERT_EQ(best.quality.size(), 1u);
  EXPECT_EQ(best.quality[0].code, "A");
  EXPECT_EQ(best.quality[0].used, mmUnits(54000));
  EXPECT_EQ(best.quality[0].bound, mmUnits(48000));
  EXPECT_FALSE(best.quality[0].proven);
  ASSERT_EQ(optimal.quality.size(), 1u);
  EXPECT_EQ(optimal.quality[0].used, mmUnits(48000));
  EXPECT_EQ(optimal.quality[0].bound, mmUnits(48000));
  EXPECT_TRUE(optimal.quality[0].proven);
  for (const Pattern& p : optimal.patterns) {
    EXPECT_EQ(p.source, "purchase");
    for (std::size_t k = 1; k < p.parts.size(); ++k)
      EXPECT_GT(p.parts[k - 1].L, p.parts[k].L) << "parts in item order";
  }
}

TEST(Optimal, BestAlreadyOptimalKeepsItsPlan) {
  Plan best = samplePlan("best");
  Plan optimal = samplePlan("optimal");
  test::expectConsistent(optimal);
  // A tie passes as well as a gain: the test asks only that "optimal" does not fall behind "best".
  EXPECT_LE(compare(optimal, best), 0);
  ASSERT_EQ(optimal.quality.size(), 1u);
  EXPECT_LE(optimal.quality[0].bound, optimal.quality[0].used);
}

TEST(Optimal, FailsAsBestDoes) {
  struct Case {
    std::vector<CutRow> rows;
    units defaultS;
    StockMap stock;
  };
  const Case cases[] = {
      {{row("P1", "1000", "1"), row("P1", "0", "1", "B"), row("P2", "abc", "1")},
       mmUnits(6000),
       {}},
      {{row("P1", "6500", "2")}, mmUnits(6000), test::stockOf("A", {{7000, 1}})},
      {{row("P1", "6001", "1")}, mmUnits(6000), {}},
      {{row("P1", "1", "3000000"), row("P1", "1", "3000000", "B")}, mmUnits(6000), {}},
  };
  for (const Case& c : cases) {
    Result<Plan> best = optimize(c.rows, {c.defaultS, 0}, c.stock, "best");
    Result<Plan> optimal = optimize(c.rows, {c.defaultS, 0}, c.stock, "optimal");
    ASSERT_FALSE(best.ok());
    ASSERT_FALSE(optimal.ok());
    EXPECT_EQ(optimal.failure.text, best.failure.text);
    EXPECT_EQ(optimal.failure.detail, best.failure.detail);
  }
}

struct Input {
  std::vector<CutRow> rows;
  StockMap stock;
  units defaultS = 0, K = 0;
};

// Makes a random job for the codes A and B with at most the given quantity per row. The caller
// owns the generator, so each call continues its sequence and the rounds depend on the ones before
// them.
Input generate(std::mt19937& rng, int most) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Input in;
  in.defaultS = mmUnits(pick(2, 6) * 1000);
  in.K = mmUnits(pick(0, 6));
  for (const char* code : {"A", "B"}) {
    // Concerns the stock only; both codes always get rows. The draw stands first so that it is
    // made for A too, and swapping the operands would shift every later random number.
    if (pick(0, 1) || std::string(code) == "A") {
      std::vector<std::pair<double, std::int64_t>> entries;
      // Zero to three entries of 1000 to 7000 mm. A count may be 0 and a length may come twice,
      // which is why the checks on stock add up all entries of a length.
      for (int i = pick(0, 3); i > 0; --i)
        entries.push_back({pick(10, 70) * 100, pick(0, 4)});
      if (!entries.empty())
        in.stock.push_back(test::stockOf(code, entries).front());
    }
    // The longest piece with the widest kerf costs 1906 mm and the shortest default bar is 2000,
    // so every piece fits a bar that can be bought.
    for (int i = pick(1, 5); i > 0; --i)
      in.rows.push_back(row("P" + std::to_string(i), std::to_string(pick(100, 1900)),
                            std::to_string(pick(1, most)), code, pick(0, 1) ? "X" : "Y"));
  }
  return in;
}

// Per code: the pieces of each (position, part, length), the bars on hand
// of each length, the material and the score.
struct Tally {
  std::map<std::tuple<std::string, std::string, units>, std::int64_t> pieces;
  std::map<units, std::int64_t> onHand;
  units material = 0, bought = 0;
  std::int64_t bars = 0;
};

std::map<std::string, Tally> tally(const Plan& plan) {
  std::map<std::string, Tally> t;
  for (const Pattern& p : plan.patterns) {
    // The first pattern of a code creates its tally with all sums at zero.
    Tally& c = t[p.code];
    // A part's n counts the pieces on one bar and the pattern's count the bars: 2 pieces on 5 bars
    // add 10.
    for (const Part& part : p.parts)
      c.pieces[{part.poz, part.part, part.L}] += part.n * p.count;
    if (p.source == "inventory")
      c.onHand[p.S] += p.count;
    c.material += p.S * p.count;
    c.bars += p.count;
    if (p.source == "purchase")
      c.bought += p.S * p.count;
  }
  return t;
}

// Recomputes the figures from the patterns, so the reported quality cannot merely agree with
// itself. It suits "best" and "optimal"; under "stock", proven also depends on the purchase.
void expectQuality(const Plan& plan) {
  std::map<std::string, Tally> t = tally(plan);
  // Together with the loop this catches a code without a quality, and one without patterns, whose
  // tally is created empty and so has no material.
  EXPECT_EQ(plan.quality.size(), t.size());
  for (const Quality& q : plan.quality) {
    EXPECT_EQ(q.used, t[q.code].material) << q.code;
    EXPECT_LE(q.bound, q.used) << q.code;
    // Holds in both directions: a plan at its bound must say it is proven, and one above it must
    // not.
    EXPECT_EQ(q.proven, q.used == q.bound) << q.code;
  }
}

// A packing with less material may cut more bars; where those would take
// the plan over the bar limit the code keeps its "best" records, and its
// quality must describe them, not the packing left out.
TEST(Optimal, QualityDescribesTheRecordsKeptAtTheBarLimit) {
  std::vector<CutRow> rows = {row("D0", "1500", "2", "B"), row("D1", "1800", "1", "B"),
                              row("D2", "3200", "2", "B"), row("D3", "700", "3", "B"),
                              row("D4", "3000", "1", "B"), row("D5", "4200", "1", "B"),
                              row("D6", "4400", "2", "B")};
  StockMap stock = test::stockOf("B", {{4500, 1}, {7800, 3}, {7700, 3}});
  Plan alone = test::planOf(optimize(rows, {mmUnits(6000), 0}, stock, "optimal"));
  Plan best = test::planOf(optimize(rows, {mmUnits(6000), 0}, stock, "best"));
  ASSERT_EQ(alone.totalBars, best.totalBars + 1) << "the improved packing cuts one bar more";
  ASSERT_LT(alone.quality[0].used, best.quality[0].used);

  rows.push_back(row("D0", "6000", std::to_string(barLimit - best.totalBars), "A"));
  Plan full = test::planOf(optimize(rows, {mmUnits(6000), 0}, stock, "optimal"));
  EXPECT_EQ(full.totalBars, barLimit);
  expectQuality(full);
  std::map<std::string, Tally> t = tally(full);
  for (const Quality& q : full.quality)
    EXPECT_EQ(q.bought, t[q.code].bought) << q.code;
  EXPECT_EQ(t["B"].material, best.quality[0].used);
}

// A code of 300 lengths, two to a bar: its relaxation proves the 150 bars,
// however many lengths it has; the greedy plan's quality, kept cheap, shows
// only the pieces' cost in whole bars.
TEST(Optimal, CodesOfManyLengthsGoThroughTheRelaxation) {
  std::vector<CutRow> rows;
  for (int L = 2001; L <= 2300; ++L)
    rows.push_back(row("D" + std::to_string(L), std::to_string(L), "1"));
  Plan best = test::planOf(optimize(rows, {mmUnits(6000), 0}, {}, "best"));
  Plan optimal = test::planOf(optimize(rows, {mmUnits(6000), 0}, {}, "optimal"));
  EXPECT_EQ(best.quality[0].bound, mmUnits(108 * 6000));
  EXPECT_EQ(optimal.totalBars, 150);
  EXPECT_EQ(optimal.quality[0].bound, mmUnits(150 * 6000));
  EXPECT_TRUE(optimal.quality[0].proven);
}

// A code of n distinct lengths of 300 to 3,000 mm, 1 to most pieces each.
std::vector<CutRow> manyLengths(std::uint32_t seed, std::size_t n, int most) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::set<int> lengths;
  while (lengths.size() < n)
    lengths.insert(pick(300, 3000));
  std::vector<CutRow> rows;
  for (int L : lengths)
    rows.push_back(row("P" + std::to_string(L), std::to_string(L), std::to_string(pick(1, most))));
  return rows;
}

// Codes of hundreds of lengths of every size, whose relaxation took twenty
// times the steps of the budgets before its master had exchanges: proven,
// where the greedy plan came back.
TEST(Optimal, ProvesCodesOfHundredsOfLengthsOfEverySize) {
  for (std::uint32_t seed : {1U, 2U}) {
    std::vector<CutRow> rows = manyLengths(seed, 400, 5);
    Plan best = test::planOf(optimize(rows, {mmUnits(6000), mmUnits(4)}, {}, "best"));
    Plan optimal = test::planOf(optimize(rows, {mmUnits(6000), mmUnits(4)}, {}, "optimal"));
    EXPECT_TRUE(optimal.quality[0].proven) << seed;
    EXPECT_LT(optimal.totalBars, best.totalBars) << seed;
  }
}

// A code of a thousand lengths on a budget its relaxation outgrows: the
// whole bars of the relaxation and the rest fitted in, not the greedy plan.
TEST(Optimal, CodesTooLargeToRelaxWithinTheStepsStillRoundTheRelaxation) {
  std::vector<CutRow> rows = manyLengths(3, 1000, 10);
  Plan best = test::planOf(optimize(rows, {mmUnits(6000), mmUnits(4)}, {}, "best"));
  Plan optimal =
      test::planOf(optimize(rows, {mmUnits(6000), mmUnits(4)}, {}, "optimal", nullptr, 1'000'000));
  test::expectConsistent(optimal);
  EXPECT_LT(optimal.totalBars, best.totalBars);
  EXPECT_LT(optimal.quality[0].used, optimal.quality[0].startUsed);
}

// Codes whose relaxation finishes but whose first dive the search's steps
// cut short: the bars it fixed and the rest fitted in, not the greedy plan.
TEST(Optimal, DivesCutShortStillEndInAPacking) {
  for (std::uint32_t seed : {1U, 4U}) {
    std::vector<CutRow> rows = manyLengths(seed, 400, 5);
    Plan optimal = test::planOf(
        optimize(rows, {mmUnits(6000), mmUnits(4)}, {}, "optimal", nullptr, 100'000'000));
    test::expectConsistent(optimal);
    EXPECT_LT(optimal.quality[0].used, optimal.quality[0].startUsed) << seed;
  }
}

TEST(Optimal, GeneratedInputs) {
  std::mt19937 rng(15);
  for (int round = 0; round < 150; ++round) {
    Input in = generate(rng, 30);
    SCOPED_TRACE("round " + std::to_string(round));
    Result<Plan> best = optimize(in.rows, {in.defaultS, in.K}, in.stock, "best");
    Result<Plan> optimal = optimize(in.rows, {in.defaultS, in.K}, in.stock, "optimal");
    ASSERT_EQ(best.ok(), optimal.ok());
    if (!best.ok()) {
      EXPECT_EQ(best.failure.text, optimal.failure.text);
      continue;
    }
    test::expectConsistent(*optimal.value);
    expectQuality(*best.value);
    expectQuality(*optimal.value);
    std::map<std::string, Tally> b = tally(*best.value), o = tally(*optimal.value);
    for (auto& [code, t] : o) {
      EXPECT_EQ(t.pieces, b[code].pieces) << code;
      for (auto [S, n] : t.onHand) {
        std::int64_t have = 0;
        for (const auto& [key, entries] : in.stock)
          for (const StockEntry& e : entries)
            have += key == code && e.S == S ? e.n : 0;
        EXPECT_LE(n, have) << code << " " << S;
      }
      std::tuple worse{t.material, t.bought, t.bars},
          than{b[code].material, b[code].bought, b[code].bars};
      EXPECT_LE(worse, than) << code;
    }
    for (const Quality& q : optimal.value->quality)
      EXPECT_LE(q.bound, tally(*best.value)[q.code].material);
  }
}

// The least material of one code by trying every bar for every piece.
struct Enumeration {
  std::vector<units> costs;
  std::vector<std::pair<units, std::int64_t>> lengths; // S, bars allowed
  // The space left on each bar opened so far; place adds to the end and takes away from there.
  std::vector<units> room;
  std::vector<std::size_t> lengthOf;
  // Starts at the largest value so that the first complete packing is accepted.
  units best = std::numeric_limits<units>::max();

  // Puts piece i on each open bar with room, then on a new bar of each length still allowed, and
  // goes on to the next piece. Each change is undone after its call, so every branch starts from
  // the same state.
  void place(std::size_t i, units material) {
    // Material only grows further down, so a branch that already equals the best cannot improve on
    // it.
    if (material >= best)
      return;
    if (i == costs.size()) {
      best = material;
      return;
    }
    // Goes by index because the nested calls push to room and may move its storage; by the time
    // they return, its size is the same again.
    for (std::size_t b = 0; b < room.size(); ++b)
      if (room[b] >= costs[i]) {
        room[b] -= costs[i];
        place(i + 1, material);
        room[b] += costs[i];
      }
    for (std::size_t j = 0; j < lengths.size(); ++j)
      if (lengths[j].second > 0 && lengths[j].first >= costs[i]) {
        // Takes one bar of this length out of the allowance for the calls below and gives it back
        // afterwards, so bars on hand are never used beyond their number.
        --lengths[j].second;
        room.push_back(lengths[j].first - costs[i]);
        place(i + 1, material + lengths[j].first);
        room.pop_back();
        ++lengths[j].second;
      }
  }
};

TEST(Optimal, ProvenPlansUseTheLeastMaterial) {
  std::mt19937 rng(5);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Enumeration e;
    std::vector<CutRow> rows;
    units K = mmUnits(pick(0, 5));
    for (int i = pick(1, 3); i > 0; --i) {
      int L = pick(300, 2500), n = pick(1, 3);
      rows.push_back(row("P" + std::to_string(i), std::to_string(L), std::to_string(n)));
      for (int k = 0; k < n; ++k)
        e.costs.push_back(mmUnits(L) + K);
    }
    std::sort(e.costs.rbegin(), e.costs.rend());
    units defaultS = mmUnits(pick(26, 40) * 100);
    std::vector<std::pair<double, std::int64_t>> entries;
    for (int i = pick(0, 2); i > 0; --i)
      entries.push_back({pick(20, 45) * 100, pick(1, 2)});
    StockMap stock = entries.empty() ? StockMap{} : test::stockOf("A", entries);
    for (auto [S, n] : entries)
      e.lengths.push_back({mmUnits(S), n});
    e.lengths.push_back({defaultS, 100});
    e.place(0, 0);
    Plan optimal = test::planOf(optimize(rows, {defaultS, K}, stock, "optimal"));
    Plan best = test::planOf(optimize(rows, {defaultS, K}, stock, "best"));
    ASSERT_EQ(optimal.quality.size(), 1u);
    EXPECT_LE(best.quality[0].bound, e.best);
    EXPECT_LE(optimal.quality[0].bound, e.best);
    EXPECT_EQ(optimal.quality[0].used, e.best);
    EXPECT_TRUE(!optimal.quality[0].proven || optimal.quality[0].used == e.best);
  }
}

// Workshop codes with bars on hand whose proof takes many branches on the
// counts of bars: within their steps only when each branch starts from its
// parent's cuts instead of building its relaxation anew.
TEST(Optimal, ProvesCodesThatNeedManyBranchesOnTheCounts) {
  struct Case {
    const char* why;
    double kerf;
    std::vector<std::pair<double, std::int64_t>> stock;
    std::vector<std::pair<int, int>> pieces; // length, quantity
    double least;                            // material, mm
  };
  const Case cases[] = {
      {"a packing half a metre shorter, bars of four lengths on hand",
       5,
       {{6000, 4}, {5000, 13}, {6500, 15}, {7000, 17}},
       {{2574, 40}, {1056, 24}, {1513, 22}, {2356, 3},  {1772, 31}, {294, 8},
        {302, 4},   {434, 52},  {4062, 26}, {1187, 38}, {391, 52},  {1204, 52},
        {448, 1},   {3343, 18}, {2275, 21}, {381, 49},  {187, 5},   {352, 10},
        {1950, 45}, {1178, 37}, {743, 29},  {2100, 46}, {793, 16},  {1666, 6}},
       890500},
      {"the bound raised to the plan, two offcuts on hand",
       4,
       {{6000, 60}, {1900, 2}},
       {{246, 28},  {2063, 52}, {242, 32},  {4830, 39}, {2408, 46}, {3418, 7},
        {1276, 57}, {1193, 16}, {1055, 6},  {3548, 7},  {1291, 38}, {1468, 6},
        {442, 48},  {445, 49},  {1314, 48}, {2349, 2},  {268, 37},  {1793, 36},
        {2311, 57}, {2190, 54}, {2454, 50}, {427, 8},   {374, 41},  {288, 26}},
       1218000},
  };
  for (const Case& c : cases) {
    std::vector<CutRow> rows;
    for (auto [L, n] : c.pieces)
      rows.push_back(row("P" + std::to_string(rows.size()), std::to_string(L), std::to_string(n)));
    Plan p = test::planOf(
        optimize(rows, {mmUnits(6000), mmUnits(c.kerf)}, test::stockOf("A", c.stock), "optimal"));
    ASSERT_EQ(p.quality.size(), 1u) << c.why;
    EXPECT_EQ(p.quality[0].used, mmUnits(c.least)) << c.why;
    EXPECT_EQ(p.quality[0].bound, mmUnits(c.least)) << c.why;
    EXPECT_TRUE(p.quality[0].proven) << c.why;
  }
}

// Column generation for the one code of a plan, as the quality of a plan
// would run it with the given steps.
solver::Outcome assessed(const Plan& p, units K, const StockMap& stock, units defaultS,
                         std::int64_t budget) {
  std::vector<std::pair<units, std::int64_t>> pieces;
  std::vector<solver::Bars> bars;
  // Takes the plan apart twice: as the demand, with the pieces of all bars, and as the starting
  // solution, with the pieces of one bar and its count. A part of 2 on 5 bars enters as 10 in the
  // first and as 2 in the second.
  for (const Pattern& pattern : p.patterns) {
    solver::Bars b{pattern.S, {}, pattern.count};
    for (const Part& part : pattern.parts) {
      pieces.push_back({part.L, part.n * pattern.count});
      b.pieces.push_back({part.L, part.n});
    }
    bars.push_back(b);
  }
  // Reads only the first code of the stock, so callers must pass stock for a single code or none.
  solver::Problem problem = solver::problemOf(
      pieces, K, stock.empty() ? std::vector<StockEntry>{} : stock[0].second, defaultS);
  // Empty on every call, so no cuts found for another plan help this one.
  std::vector<solver::Cut> pool;
  solver::Steps steps(budget);
  return solver::assess(problem, solver::solutionOf(problem, K, bars), pool, steps);
}

// A code of one piece cost skips column generation; its bound must be the
// one column generation reaches, and here it is far below the material.
TEST(Quality, OneCostCodesGetTheBoundOfTheirRelaxation) {
  Plan plan = test::planOf(optimize({row("P1", "2000", "3")}, {mmUnits(6000), 0},
                                    test::stockOf("A", {{5000, 1}}), "best"));
  ASSERT_EQ(plan.quality.size(), 1u);
  EXPECT_EQ(plan.quality[0].used, mmUnits(11000));
  EXPECT_EQ(plan.quality[0].bound, mmUnits(6000));
  EXPECT_FALSE(plan.quality[0].proven);

  std::mt19937 rng(13);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    units K = mmUnits(pick(0, 6)), defaultS = mmUnits(pick(10, 70) * 100);
    std::vector<std::pair<double, std::int64_t>> entries;
    for (int i = pick(0, 3); i > 0; --i)
      entries.push_back({pick(10, 70) * 100 + pick(0, 1) * 0.5, pick(0, 30)});
    StockMap stock = entries.empty() ? StockMap{} : test::stockOf("A", entries);
    std::string L = std::to_string(pick(300, 3000)), n = std::to_string(pick(1, 200));
    Result<Plan> r = optimize({row("P1", L, n), row("P2", L, "1")}, {defaultS, K}, stock,
                              round % 2 ? "short" : "long");
    if (!r.ok())
      continue;
    const Plan& p = *r.value;
    solver::Outcome o = assessed(p, K, stock, defaultS, 50'000'000);
    ASSERT_EQ(p.quality.size(), 1u);
    EXPECT_EQ(p.quality[0].used, o.used);
    EXPECT_GE(p.quality[0].bound, o.bound);
    EXPECT_LE(p.quality[0].bound, o.used);
    EXPECT_EQ(p.quality[0].proven, p.quality[0].bound == o.used);
  }
}

// A code of a hundred piece costs or more skips column generation: within
// the steps of a plan's quality it cannot replace its start, so the bound
// it would reach is the quick one.
TEST(Quality, CodesOfManyCostsGetTheBoundTheirStepsWouldReach) {
  std::mt19937 rng(17);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    units K = mmUnits(pick(0, 6)), defaultS = mmUnits(6000);
    StockMap stock =
        round % 3 ? test::stockOf("A", {{5000, pick(0, 20)}, {6500, pick(0, 20)}}) : StockMap{};
    std::vector<CutRow> rows;
    for (int i = pick(95, 140); i > 0; --i)
      rows.push_back(row("P1", std::to_string(pick(150, 5000)) + (round % 2 ? ",5" : ""),
                         std::to_string(pick(1, 20))));
    Result<Plan> r = optimize(rows, {defaultS, K}, stock, round % 4 ? "best" : "short");
    ASSERT_TRUE(r.ok());
    const Plan& p = *r.value;
    solver::Outcome o = assessed(p, K, stock, defaultS, 1'000'000);
    ASSERT_EQ(p.quality.size(), 1u);
    EXPECT_EQ(p.quality[0].used, o.used);
    EXPECT_EQ(p.quality[0].bound, o.bound);
  }
}

// Keeps every plan that is reported and checks each report as it arrives: the steps must rise
// strictly, the first being above 0, and the gap must not be negative.
class Recorder : public Watcher {
public:
  void progress(std::int64_t steps, units gap, const std::function<Plan()>& best) override {
    EXPECT_GT(steps, last);
    EXPECT_GE(gap, 0);
    last = steps;
    // The plan is built only when best is called, so it is taken during the report, while the
    // search stands at that point.
    plans.push_back(best());
  }
  std::int64_t last = 0;
  std::vector<Plan> plans;
};

TEST(Optimal, WatcherSeesWholePlans) {
  std::mt19937 rng(3);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<CutRow> rows;
  for (const char* code : {"A", "B", "C"})
    for (int i = 0; i < 40; ++i)
      rows.push_back(row("P" + std::to_string(i), std::to_string(pick(200, 2900)),
                         std::to_string(pick(1, 60)), code));
  Recorder recorder;
  Plan plan = test::planOf(optimize(rows, {mmUnits(6000), mmUnits(4)}, {}, "optimal", &recorder));
  ASSERT_FALSE(recorder.plans.empty());
  for (const Plan& p : recorder.plans) {
    test::expectConsistent(p);
    EXPECT_EQ(p.totalPieces, plan.totalPieces);
    EXPECT_EQ(p.quality.size(), 3u);
  }
}

// Every plan the watcher sees under "stock" buys no more than "best": each
// code is at its "best" packing or at one that buys no more.
TEST(Stock, WatcherSeesPlansThatBuyNoMoreThanBest) {
  std::mt19937 rng(4);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<CutRow> rows;
  StockMap stock;
  for (const char* code : {"A", "B", "C"}) {
    for (int i = 0; i < 30; ++i)
      rows.push_back(row("P" + std::to_string(i), std::to_string(pick(200, 2900)),
                         std::to_string(pick(1, 40)), code));
    stock.push_back(test::stockOf(code, {{5000, pick(5, 40)}, {6500, pick(5, 40)}}).front());
  }
  Plan best = test::planOf(optimize(rows, {mmUnits(6000), mmUnits(4)}, stock, "best"));
  Recorder recorder;
  Plan plan = test::planOf(optimize(rows, {mmUnits(6000), mmUnits(4)}, stock, "stock", &recorder));
  ASSERT_FALSE(recorder.plans.empty());
  recorder.plans.push_back(plan);
  std::map<std::string, Tally> b = tally(best);
  for (const Plan& p : recorder.plans) {
    test::expectConsistent(p);
    EXPECT_EQ(p.totalPieces, best.totalPieces);
    for (auto& [code, t] : tally(p))
      EXPECT_LE(t.bought, b[code].bought) << code;
  }
}

TEST(Stock, SampleBuysNothingAndCutsLessThanBest) {
  Plan best = samplePlan("best");
  Plan stock = samplePlan("stock");
  test::expectConsistent(stock);
  Tally b = tally(best)["T64 F 01"], s = tally(stock)["T64 F 01"];
  EXPECT_EQ(b.bought, 0);
  EXPECT_EQ(s.bought, 0);
  // Neither plan buys anything, so the material from the bars on hand is all that can separate
  // them.
  EXPECT_LT(s.material, b.material);
  ASSERT_EQ(stock.quality.size(), 1u);
  const Quality& q = stock.quality[0];
  EXPECT_EQ(q.used, s.material);
  EXPECT_EQ(q.bought, 0);
  EXPECT_EQ(q.boughtBound, 0);
  // Under "stock" this takes two proofs: the purchase is at its bound, here 0, and the material is
  // at its own.
  EXPECT_TRUE(q.proven);
  EXPECT_EQ(q.bound, q.used);
}

// The records of one code, as text, to compare plans code by code.
std::vector<std::string> recordsOf(const Plan& plan, const std::string& code) {
  // Patterns and orders are written in the order the plan holds them, so equal lists mean the same
  // records in the same sequence, not just the same totals.
  std::vector<std::string> out;
  for (const Pattern& p : plan.patterns) {
    if (p.code != code)
      continue;
    std::string r =
        std::to_string(p.S) + p.source + std::to_string(p.count) + ":" + std::to_string(p.rem);
    for (const Part& part : p.parts)
      r += " " + part.poz + part.part + std::to_string(part.L) + "x" + std::to_string(part.n);
    out.push_back(r);
  }
  for (const Order& o : plan.orders)
    if (o.code == code)
      out.push_back(std::to_string(o.S) + " " + std::to_string(o.inventory) + "+" +
                    std::to_string(o.purchase));
  return out;
}

TEST(Stock, GeneratedInputs) {
  std::mt19937 rng(21);
  int withoutStock = 0;
  for (int round = 0; round < 150; ++round) {
    Input in = generate(rng, 30);
    SCOPED_TRACE("round " + std::to_string(round));
    std::map<std::string, Result<Plan>> plans;
    for (const char* priority : {"best", "short", "long", "optimal", "stock"})
      plans.emplace(priority, optimize(in.rows, {in.defaultS, in.K}, in.stock, priority));
    const Result<Plan>& stock = plans.at("stock");
    ASSERT_EQ(stock.ok(), plans.at("best").ok());
    if (!stock.ok()) {
      EXPECT_EQ(stock.failure.text, plans.at("best").failure.text);
      continue;
    }
    test::expectConsistent(*stock.value);
    std::map<std::string, Tally> b = tally(*plans.at("best").value), s = tally(*stock.value);
    for (auto& [code, t] : s) {
      EXPECT_EQ(t.pieces, b[code].pieces) << code;
      bool onHand = false;
      for (auto [S, n] : t.onHand) {
        std::int64_t have = 0;
        for (const auto& [key, entries] : in.stock)
          for (const StockEntry& e : entries)
            have += key == code && e.S == S ? e.n : 0;
        EXPECT_LE(n, have) << code << " " << S;
      }
      for (const auto& [key, entries] : in.stock)
        for (const StockEntry& e : entries)
          onHand = onHand || (key == code && e.n > 0);
      std::tuple worse{t.bought, t.material, t.bars},
          than{b[code].bought, b[code].material, b[code].bars};
      EXPECT_LE(worse, than) << code;
      if (!onHand) {
        ++withoutStock;
        EXPECT_EQ(recordsOf(*stock.value, code), recordsOf(*plans.at("optimal").value, code))
            << code;
      }
    }
    // Every plan's purchase and its bound, which no plan goes below.
    for (const auto& [priority, plan] : plans)
      for (const Quality& q : plan.value->quality) {
        SCOPED_TRACE(priority + " " + q.code);
        Tally t = tally(*plan.value)[q.code];
        EXPECT_EQ(q.bought, t.bought);
        EXPECT_LE(q.boughtBound, q.bought);
        EXPECT_LE(q.boughtBound, s[q.code].bought);
      }
    for (const Quality& q : stock.value->quality) {
      EXPECT_LE(q.bound, q.used) << q.code;
      EXPECT_EQ(q.proven, q.used == q.bound && q.bought == q.boughtBound) << q.code;
    }
  }
  EXPECT_GT(withoutStock, 20);
}

} // namespace
} // namespace qz

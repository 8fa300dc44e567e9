#include "support.hpp"

namespace qz {
namespace {

using test::mmUnits;
using test::planOf;
using test::row;
using test::stockOf;

struct PartRow {
  const char *poz, *part;
  double L;
  const char *angle, *right;
  std::int64_t n;
};

struct PatternRow {
  double S;
  std::int64_t count;
  double rem;
  std::vector<PartRow> parts;
  double net, kerf;
};

struct OrderRow {
  double S;
  std::int64_t bars, inventory, purchase;
  double net, cut, rem;
};

TEST(Best, SampleProjectPlan) {
  Plan plan = planOf(optimize(test::sampleRows(), {6000000, 6000}, test::sampleStock(), "best"));
  const PatternRow patterns[] = {
      {5000,
       100,
       152,
       {{"D04", "Kasa düşey", 2580, "90", "45", 1},
        {"D04", "Kasa yatay", 1250, "90", "90", 1},
        {"D01", "Kasa yatay", 1000, "45", "45", 1}},
       4830,
       18},
      {6000,
       10,
       464,
       {{"D01", "Kasa yatay", 1000, "45", "45", 5}, {"D01", "Kasa düşey", 500, "45", "45", 1}},
       5500,
       36},
      {6500, 8, 464, {{"D01", "Kasa yatay", 1000, "45", "45", 6}}, 6000, 36},
      {6500,
       1,
       440,
       {{"D01", "Kasa yatay", 1000, "45", "45", 2}, {"D01", "Kasa düşey", 500, "45", "45", 8}},
       6000,
       60},
      {6500, 15, 428, {{"D01", "Kasa düşey", 500, "45", "45", 12}}, 6000, 72},
      {6500, 1, 5488, {{"D01", "Kasa düşey", 500, "45", "45", 2}}, 1000, 12},
  };
  ASSERT_EQ(plan.patterns.size(), std::size(patterns));
  for (std::size_t i = 0; i < plan.patterns.size(); ++i) {
    SCOPED_TRACE("pattern " + std::to_string(i + 1));
    const Pattern& p = plan.patterns[i];
    const PatternRow& e = patterns[i];
    EXPECT_EQ(p.code, "T64 F 01");
    EXPECT_EQ(p.S, mmUnits(e.S));
    EXPECT_EQ(p.source, "inventory");
    EXPECT_EQ(p.count, e.count);
    EXPECT_EQ(p.rem, mmUnits(e.rem));
    EXPECT_EQ(p.net, mmUnits(e.net));
    EXPECT_EQ(p.kerf, mmUnits(e.kerf));
    ASSERT_EQ(p.parts.size(), e.parts.size());
    for (std::size_t k = 0; k < e.parts.size(); ++k) {
      EXPECT_EQ(p.parts[k].poz, e.parts[k].poz);
      EXPECT_EQ(p.parts[k].part, e.parts[k].part);
      EXPECT_EQ(p.parts[k].L, mmUnits(e.parts[k].L));
      EXPECT_EQ(p.parts[k].angle, e.parts[k].angle);
      EXPECT_EQ(p.parts[k].right, e.parts[k].right);
      EXPECT_EQ(p.parts[k].n, e.parts[k].n);
    }
  }
  const OrderRow orders[] = {{5000, 100, 100, 0, 483000, 1800, 15200},
                             {6000, 10, 10, 0, 55000, 360, 4640},
                             {6500, 25, 25, 0, 145000, 1440, 16060}};
  ASSERT_EQ(plan.orders.size(), std::size(orders));
  for (std::size_t i = 0; i < plan.orders.size(); ++i) {
    SCOPED_TRACE("order " + std::to_string(i + 1));
    const Order& o = plan.orders[i];
    EXPECT_EQ(o.code, "T64 F 01");
    EXPECT_EQ(o.S, mmUnits(orders[i].S));
    EXPECT_EQ(o.bars, orders[i].bars);
    EXPECT_EQ(o.inventory, orders[i].inventory);
    EXPECT_EQ(o.purchase, orders[i].purchase);
    EXPECT_EQ(o.net, mmUnits(orders[i].net));
    EXPECT_EQ(o.cut, mmUnits(orders[i].cut));
    EXPECT_EQ(o.rem, mmUnits(orders[i].rem));
  }
  EXPECT_EQ(plan.totalBars, 135);
  EXPECT_EQ(plan.totalPieces, 600);
  EXPECT_EQ(plan.K, 6000);
}

TEST(Best, ScoresOfTheSampleProject) {
  struct Case {
    const char* priority;
    double rem, bought;
    std::int64_t bars;
  };
  const Case cases[] = {{"short", 35900, 0, 135}, {"long", 43400, 0, 129}, {"fit", 43400, 0, 129}};
  for (const Case& c : cases) {
    Score s = score(planOf(
        optimizeTrial(test::sampleRows(), {6000000, 6000}, test::sampleStock(), c.priority)));
    EXPECT_EQ(s.rem, mmUnits(c.rem)) << c.priority;
    EXPECT_EQ(s.cost, mmUnits(c.bought)) << c.priority;
    EXPECT_EQ(s.bars, c.bars) << c.priority;
  }
}

TEST(Best, CompareGoesNumberByNumber) {
  auto planWith = [](units rem, std::int64_t purchase, units S, std::int64_t bars) {
    Plan p;
    p.orders.push_back({"A", S, bars, bars - purchase, purchase, 0, 0, rem});
    p.totalBars = bars;
    return p;
  };
  Plan base = planWith(100, 1, 1000, 3);
  EXPECT_EQ(compare(base, base), 0);
  EXPECT_LT(compare(planWith(99, 9, 9000, 9), base), 0);  // remnant decides first
  EXPECT_LT(compare(planWith(100, 0, 1000, 9), base), 0); // then the bought length
  EXPECT_GT(compare(planWith(100, 1, 1000, 4), base), 0); // then the bars
}

TEST(Best, EqualScoresKeepShort) {
  StockMap stock = stockOf("A", {{4000, 1}, {3000, 1}});
  std::vector<CutRow> rows{row("P1", "3000", "2")};
  Plan best = planOf(optimize(rows, {6000000, 0}, stock, "best"));
  ASSERT_EQ(best.patterns.size(), 2u);
  EXPECT_EQ(best.patterns[0].S, 3000000);
  EXPECT_EQ(best.patterns[0].rem, 0);
  EXPECT_EQ(best.patterns[1].S, 4000000);
  EXPECT_EQ(best.patterns[1].rem, 1000000);
  EXPECT_EQ(best.orders[0].S, 3000000);
  EXPECT_EQ(best.orders[1].S, 4000000);
  Plan longest = planOf(optimize(rows, {6000000, 0}, stock, "long"));
  EXPECT_EQ(longest.patterns[0].S, 4000000);
  EXPECT_EQ(longest.orders[0].S, 4000000);
}

TEST(Best, FitWins) {
  Plan plan = planOf(optimize({row("P1", "3244", "2")}, {6000000, 6000},
                              stockOf("A", {{6000, 5}, {6500, 5}, {7000, 5}}), "best"));
  ASSERT_EQ(plan.patterns.size(), 1u);
  EXPECT_EQ(plan.patterns[0].S, 6500000);
  EXPECT_EQ(plan.patterns[0].source, "inventory");
  EXPECT_EQ(plan.patterns[0].parts[0].n, 2);
  EXPECT_EQ(plan.totalBars, 1);
}

TEST(Best, AFailingStrategyIsDropped) {
  std::vector<CutRow> rows{row("P1", "7000", "2"), row("P2", "6500", "2"), row("P3", "3000", "2")};
  StockMap stock = stockOf("A", {{13000, 1}, {10000, 2}});
  Result<Plan> longest = optimize(rows, {5000000, 0}, stock, "long");
  EXPECT_EQ(longest.failure.text, 46);
  EXPECT_EQ(longest.failure.detail, "A / 6500");
  Plan best = planOf(optimize(rows, {5000000, 0}, stock, "best"));
  Plan shortest = planOf(optimize(rows, {5000000, 0}, stock, "short"));
  EXPECT_EQ(best.totalBars, 3);
  EXPECT_EQ(score(best).rem, 0);
  ASSERT_EQ(best.patterns.size(), shortest.patterns.size());
  for (std::size_t i = 0; i < best.patterns.size(); ++i)
    EXPECT_EQ(best.patterns[i].S, shortest.patterns[i].S);
}

TEST(Best, AllStrategiesFail) {
  Result<Plan> r =
      optimize({row("P1", "6500", "2")}, {6000000, 0}, stockOf("A", {{7000, 1}}), "best");
  EXPECT_EQ(r.failure.text, 46);
  EXPECT_EQ(r.failure.detail, "A / 6500");
}

TEST(Best, ValidatesGroupByGroup) {
  std::vector<CutRow> rows{
      {"A", "P1", "x", "1000", "1"}, {"B", "P1", "x", "0", "1"}, {"A", "P2", "x", "abc", "1"}};
  Result<Plan> single = optimize(rows, {6000000, 0}, {}, "short");
  EXPECT_EQ(single.failure.text, 46);
  EXPECT_EQ(single.failure.detail, "B / P1 / x / 0 / 1");
  Result<Plan> best = optimize(rows, {6000000, 0}, {}, "best");
  EXPECT_EQ(best.failure.text, 46);
  EXPECT_EQ(best.failure.detail, "A / P2 / x / abc / 1");
}

TEST(Best, PackingFailureOfAnEarlierGroupComesFirst) {
  Result<Plan> r = optimize({row("P1", "6500", "2"), row("P2", "0", "1", "B")}, {6000000, 0},
                            stockOf("A", {{7000, 1}}), "best");
  EXPECT_EQ(r.failure.detail, "A / 6500");
}

TEST(Best, DifferentCodesMayTakeDifferentStrategies) {
  StockMap stock = stockOf("A", {{6000, 5}, {6500, 5}, {7000, 5}});
  stock.push_back({"B", {{4000000, 1}, {3000000, 1}}});
  Plan plan = planOf(
      optimize({row("P1", "3244", "2"), row("P1", "3000", "2", "B")}, {6000000, 0}, stock, "best"));
  ASSERT_EQ(plan.patterns.size(), 3u);
  EXPECT_EQ(plan.patterns[0].S, 6500000); // A packed by "fit"
  EXPECT_EQ(plan.patterns[1].S, 3000000); // B packed by "short"
  EXPECT_EQ(plan.patterns[2].S, 4000000);
  EXPECT_EQ(plan.totalBars, 3);
  test::expectConsistent(plan);
}

TEST(Best, TotalsAreTestedAfterEachGroup) {
  std::vector<CutRow> rows{row("P1", "1", "3000000", "A"), row("P1", "1", "3000000", "B")};
  Result<Plan> best = optimize(rows, {6000000, 0}, {}, "best");
  EXPECT_EQ(best.failure.text, 47);
  Result<Plan> single = optimize(rows, {6000000, 0}, {}, "short");
  EXPECT_EQ(single.failure.text, 47);
}

} // namespace
} // namespace qz

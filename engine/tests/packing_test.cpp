#include "openbars.hpp"
#include "stockcopy.hpp"
#include "support.hpp"

namespace qz {
namespace {

using test::mmUnits;
using test::planOf;
using test::row;
using test::stockOf;

// A pattern record as the tests write it: S and rem in mm, parts as "poz×n".
struct Expected {
  double S;
  const char* source;
  std::int64_t count;
  double rem;
  std::vector<std::string> parts;
};

void expectPatterns(const Plan& plan, const std::vector<Expected>& expected) {
  ASSERT_EQ(plan.patterns.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Pattern& p = plan.patterns[i];
    SCOPED_TRACE("pattern " + std::to_string(i + 1));
    EXPECT_EQ(p.S, mmUnits(expected[i].S));
    EXPECT_EQ(p.source, expected[i].source);
    EXPECT_EQ(p.count, expected[i].count);
    EXPECT_EQ(p.rem, mmUnits(expected[i].rem));
    std::vector<std::string> parts;
    for (const Part& part : p.parts)
      parts.push_back(part.poz + "x" + std::to_string(part.n));
    EXPECT_EQ(parts, expected[i].parts);
  }
  test::expectConsistent(plan);
}

TEST(Lower, FindsTheFirstNotLess) {
  std::vector<units> keys{2, 4, 4, 9};
  EXPECT_EQ(lower(keys, 1), 0u);
  EXPECT_EQ(lower(keys, 4), 1u);
  EXPECT_EQ(lower(keys, 5), 3u);
  EXPECT_EQ(lower(keys, 10), 4u);
  EXPECT_EQ(lower({}, 1), 0u);
}

TEST(OpenBars, TakesTheTightestAndLastPutAmongEquals) {
  OpenBars open;
  open.put(0, 400);
  open.put(1, 700);
  open.put(2, 400);
  EXPECT_EQ(open.take(300, 0), 2);
  EXPECT_EQ(open.take(300, 0), 0);
  EXPECT_EQ(open.take(800, 0), -1);
  EXPECT_EQ(open.take(300, 0), 1);
  EXPECT_EQ(open.take(1, 0), -1);
}

// With a grip's band a bar takes a piece that fills it exactly, or one that
// leaves at least the band.
TEST(OpenBars, TakesAnExactFillOrABarClearOfTheGripsBand) {
  OpenBars open;
  open.put(0, 400);
  open.put(1, 700);
  open.put(2, 300);
  EXPECT_EQ(open.take(300, 200), 2) << "fills it exactly";
  EXPECT_EQ(open.take(300, 200), 1) << "400 would leave 100, inside the band";
  EXPECT_EQ(open.take(250, 200), -1) << "400 would leave 150";
  EXPECT_EQ(open.take(200, 200), 0) << "leaves the band itself";
}

// The lengths of the bars that one stock copy opens for a run of costs, in
// millimetres, 0 where none is left for the cost.
TEST(StockCopy, OpensInTheOrderOfEachStrategy) {
  struct Case {
    Strategy strategy;
    std::vector<std::pair<double, std::int64_t>> entries;
    std::vector<double> costs, opened;
  };
  const Case cases[] = {
      // Equal lengths stand as one; used-up and negative counts add nothing.
      {Strategy::shortest,
       {{6000, 1}, {5000, 0}, {6000, 2}, {7000, 1}, {7000, -4}},
       {5500, 5500, 5500, 5500, 5500},
       {6000, 6000, 6000, 7000, 0}},
      // The longest with bars left decides, even when it is too short.
      {Strategy::longest,
       {{6000, 1}, {7000, 1}, {5000, 1}},
       {6500, 6500, 1000, 1000, 1000},
       {7000, 0, 6000, 5000, 0}},
      // Least remainder, then the shorter.
      {Strategy::fit,
       {{9500, 1}, {9000, 1}, {6000, 1}, {6500, 1}, {7000, 2}},
       {3000, 3000, 3000, 3000, 3000, 3000, 3000},
       {6000, 9000, 6500, 9500, 7000, 7000, 0}},
      // The least remainder may lie several multiples of the cost away.
      {Strategy::fit,
       {{1999, 1}, {2500, 1}, {3100, 1}, {900, 5}},
       {1000, 1000, 1000, 1000},
       {3100, 2500, 1999, 0}},
  };
  for (const Case& c : cases) {
    std::vector<StockEntry> entries = stockOf("A", c.entries)[0].second;
    StockCopy stock(entries, c.strategy, Saw{});
    std::vector<Origin> origins = stock.origins(0);
    std::vector<double> opened;
    for (double cost : c.costs) {
      int g = stock.take(mmUnits(cost));
      opened.push_back(g < 0 ? 0 : mm(static_cast<double>(origins[static_cast<std::size_t>(g)].S)));
    }
    EXPECT_EQ(opened, c.opened) << "strategy " << static_cast<int>(c.strategy);
  }
}

TEST(Packing, OneBoughtBarWithoutKerf) {
  Plan plan = planOf(optimizeTrial({row("P1", "3000", "2")}, {6000000, 0}, {}, "short"));
  expectPatterns(plan, {{6000, "purchase", 1, 0, {"P1x2"}}});
  EXPECT_EQ(plan.patterns[0].net, 6000000);
  EXPECT_EQ(plan.patterns[0].kerf, 0);
  ASSERT_EQ(plan.orders.size(), 1u);
  const Order& o = plan.orders[0];
  EXPECT_EQ(o.code, "A");
  EXPECT_EQ(o.S, 6000000);
  EXPECT_EQ(o.bars, 1);
  EXPECT_EQ(o.inventory, 0);
  EXPECT_EQ(o.purchase, 1);
  EXPECT_EQ(o.net, 6000000);
  EXPECT_EQ(o.cut, 0);
  EXPECT_EQ(o.rem, 0);
  EXPECT_EQ(plan.totalBars, 1);
  EXPECT_EQ(plan.totalPieces, 2);
}

// On bars of 6000 mm, trims and grip in mm: the pieces and their kerf stand
// between the trims, and what stays behind the last piece, the end trim
// included, is nothing or at least the grip.
TEST(Packing, EveryBarObeysTheSawsTerms) {
  struct Case {
    const char* name;
    double front, end, grip, kerf;
    std::vector<CutRow> rows;
    std::vector<Expected> patterns;
  };
  const std::vector<Case> cases = {
      {"a front trim leaves no room for the second piece",
       10,
       0,
       0,
       0,
       {row("P1", "3000", "2")},
       {{6000, "purchase", 2, 2990, {"P1x1"}}}},
      {"trims at both ends hold two pieces that fill the rest",
       10,
       10,
       0,
       0,
       {row("P1", "2990", "2")},
       {{6000, "purchase", 1, 0, {"P1x2"}}}},
      {"a piece that leaves the grip fits",
       0,
       0,
       200,
       0,
       {row("P1", "5800", "1")},
       {{6000, "purchase", 1, 200, {"P1x1"}}}},
      {"a piece that ends the bar needs no grip",
       0,
       0,
       200,
       0,
       {row("P1", "6000", "1")},
       {{6000, "purchase", 1, 0, {"P1x1"}}}},
      {"the end trim is part of what the grip holds",
       0,
       10,
       200,
       0,
       {row("P1", "5800", "1")},
       {{6000, "purchase", 1, 190, {"P1x1"}}}},
      {"a second piece that would leave less than the grip opens a bar",
       0,
       0,
       300,
       4,
       {row("P1", "3000", "1"), row("P2", "2800", "1")},
       {{6000, "purchase", 1, 2996, {"P1x1"}}, {6000, "purchase", 1, 3196, {"P2x1"}}}},
      {"with the kerf, a piece may still end the bar",
       0,
       0,
       300,
       4,
       {row("P1", "3000", "1"), row("P2", "2992", "1")},
       {{6000, "purchase", 1, 0, {"P1x1", "P2x1"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings{
        mmUnits(6000), mmUnits(c.kerf), 0, {mmUnits(c.front), mmUnits(c.end), mmUnits(c.grip)}};
    for (const char* priority : {"short", "long", "fit"}) {
      Plan plan = planOf(optimizeTrial(c.rows, settings, {}, priority));
      expectPatterns(plan, c.patterns);
      for (const Pattern& p : plan.patterns)
        EXPECT_EQ(p.trims, mmUnits(c.front + c.end));
      EXPECT_EQ(plan.trimFront, mmUnits(c.front));
      EXPECT_EQ(plan.grip, mmUnits(c.grip));
    }
  }
}

TEST(Packing, APieceNoBarTakesUnderTheSawsTermsIsRefused) {
  struct Case {
    const char* name;
    double front, end, grip;
    std::string length;
    double takenBy; // the shortest bar on hand that takes it
  };
  const std::vector<Case> cases = {
      {"a millimetre less than the grip left", 0, 0, 200, "5801", 5801},
      {"the end trim and the grip", 0, 10, 200, "5801", 6001},
      {"the trims", 10, 10, 0, "5981", 6001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings{mmUnits(6000), 0, 0, {mmUnits(c.front), mmUnits(c.end), mmUnits(c.grip)}};
    Result<Plan> r = optimize({row("P1", c.length, "1")}, settings, {}, "best");
    EXPECT_EQ(r.failure.text, 46);
    EXPECT_EQ(r.failure.detail, "A / P1 / X / " + c.length + " / 1");
    EXPECT_TRUE(
        optimize({row("P1", c.length, "1")}, settings, stockOf("A", {{c.takenBy, 1}}), "best")
            .ok());
    EXPECT_FALSE(
        optimize({row("P1", c.length, "1")}, settings, stockOf("A", {{c.takenBy - 1, 1}}), "best")
            .ok());
  }
}

TEST(Packing, KerfIsChargedForEveryPiece) {
  Plan plan = planOf(optimizeTrial({row("P1", "3000", "2")}, {6000000, 6000}, {}, "short"));
  expectPatterns(plan, {{6000, "purchase", 2, 2994, {"P1x1"}}});
  const Order& o = plan.orders[0];
  EXPECT_EQ(o.bars, 2);
  EXPECT_EQ(o.purchase, 2);
  EXPECT_EQ(o.net, 6000000);
  EXPECT_EQ(o.cut, 12000);
  EXPECT_EQ(o.rem, 5988000);
  EXPECT_EQ(plan.K, 6000);
}

TEST(Packing, FullBarWithKerfOnTheLastPiece) {
  Plan plan = planOf(optimizeTrial({row("P1", "5994", "1")}, {6000000, 6000}, {}, "short"));
  expectPatterns(plan, {{6000, "purchase", 1, 0, {"P1x1"}}});
}

TEST(Packing, EqualRemainingLengthsLastPutFirst) {
  Plan plan =
      planOf(optimizeTrial({row("A", "600", "2"), row("B", "300", "1"), row("C", "100", "1")},
                           {1000000, 0}, {}, "short"));
  expectPatterns(
      plan, {{1000, "purchase", 1, 400, {"Ax1"}}, {1000, "purchase", 1, 0, {"Ax1", "Bx1", "Cx1"}}});
}

TEST(Packing, StrategiesChooseTheirStockEntry) {
  StockMap stock = stockOf("A", {{6000, 5}, {6500, 5}, {7000, 5}});
  struct Case {
    const char* priority;
    std::vector<Expected> patterns;
  };
  const Case cases[] = {
      {"short", {{6000, "inventory", 2, 2750, {"P1x1"}}}},
      {"long", {{7000, "inventory", 1, 500, {"P1x2"}}}},
      {"fit", {{6500, "inventory", 1, 0, {"P1x2"}}}},
      {"", {{6000, "inventory", 2, 2750, {"P1x1"}}}},
      {"best", {{6000, "inventory", 2, 2750, {"P1x1"}}}},
      {"Long", {{6000, "inventory", 2, 2750, {"P1x1"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priority);
    expectPatterns(
        planOf(optimizeTrial({row("P1", "3244", "2")}, {6000000, 6000}, stock, c.priority)),
        c.patterns);
  }
}

TEST(Packing, FitPrefersTheShorterOnEqualRemainders) {
  Plan plan = planOf(optimizeTrial({row("P1", "3000", "1")}, {6000000, 0},
                                   stockOf("A", {{9000, 1}, {6000, 1}}), "fit"));
  expectPatterns(plan, {{6000, "inventory", 1, 3000, {"P1x1"}}});
}

TEST(Packing, EntriesRunOutThenBarsAreBought) {
  // Two entries of one length serve one bar each; the empty entry serves none.
  Plan plan = planOf(optimizeTrial({row("P1", "4000", "3")}, {6000000, 0},
                                   stockOf("A", {{5000, 1}, {5000, 1}, {4000, 0}}), "long"));
  expectPatterns(plan,
                 {{5000, "inventory", 2, 1000, {"P1x1"}}, {6000, "purchase", 1, 2000, {"P1x1"}}});
  ASSERT_EQ(plan.orders.size(), 2u);
  EXPECT_EQ(plan.orders[0].inventory, 2);
  EXPECT_EQ(plan.orders[1].purchase, 1);
}

TEST(Packing, StockRunsOutWithTheCostInMillimetres) {
  struct Case {
    const char* kerf;
    const char* detail;
  };
  const Case cases[] = {{"0", "A / 6500"}, {"6", "A / 6506"}, {"0,5", "A / 6500.5"}};
  for (const Case& c : cases)
    for (const char* priority : {"short", "long", "fit", "best"}) {
      units K = static_cast<units>(scale(c.kerf));
      Result<Plan> r =
          optimize({row("P1", "6500", "2")}, {6000000, K}, stockOf("A", {{7000, 1}}), priority);
      EXPECT_FALSE(r.ok());
      EXPECT_EQ(r.failure.text, 46);
      EXPECT_EQ(r.failure.detail, c.detail) << priority;
    }
}

TEST(Packing, StockAndBoughtBarsOfOneLength) {
  Plan plan = planOf(
      optimizeTrial({row("P1", "6000", "3")}, {6000000, 0}, stockOf("A", {{6000, 1}}), "short"));
  expectPatterns(plan, {{6000, "inventory", 1, 0, {"P1x1"}}, {6000, "purchase", 2, 0, {"P1x1"}}});
  ASSERT_EQ(plan.orders.size(), 1u);
  EXPECT_EQ(plan.orders[0].bars, 3);
  EXPECT_EQ(plan.orders[0].inventory, 1);
  EXPECT_EQ(plan.orders[0].purchase, 2);
  EXPECT_EQ(plan.orders[0].net, 18000000);
}

TEST(Packing, EqualLinesMergeIntoCutItems) {
  Plan plan = planOf(optimizeTrial({{"A", "d01", "X", "1000", "2", "90", "90"},
                                    {"a", "D01", "X", "1000,0004", "3", "90", "90"},
                                    {"A", "D01", "x", "1000", "1", "90", "90"}},
                                   {6000000, 0}, {}, "short"));
  ASSERT_EQ(plan.patterns.size(), 1u);
  const auto& parts = plan.patterns[0].parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].part, "x");
  EXPECT_EQ(parts[0].n, 1);
  EXPECT_EQ(parts[1].poz, "D01");
  EXPECT_EQ(parts[1].part, "X");
  EXPECT_EQ(parts[1].n, 5);
  EXPECT_EQ(plan.patterns[0].count, 1);
}

TEST(Packing, OtherAnglesMakeOtherItems) {
  Plan plan = planOf(optimizeTrial(
      {{"A", "D01", "X", "1000", "1", "45", "45"}, {"A", "D01", "X", "1000", "1", "90", "90"}},
      {6000000, 0}, {}, "short"));
  ASSERT_EQ(plan.patterns[0].parts.size(), 2u);
  EXPECT_EQ(plan.patterns[0].parts[0].angle, "45");
  EXPECT_EQ(plan.patterns[0].parts[1].angle, "90");
}

TEST(Packing, ItemsSortByLengthThenCollatedPositionAndPart) {
  Plan plan = planOf(
      optimizeTrial({row("D9", "100", "1"), row("D10", "100", "1"), row("B", "200", "1"),
                     row("d10", "100", "1", "A", "Kasa"), row("D10", "100", "1", "A", "kasa")},
                    {6000000, 0}, {}, "short"));
  std::vector<std::string> order;
  for (const Part& p : plan.patterns[0].parts)
    order.push_back(p.poz + " " + p.part);
  EXPECT_EQ(order, (std::vector<std::string>{"B X", "D10 kasa", "D10 Kasa", "D10 X", "D9 X"}));
}

TEST(Packing, CodesInOrderOfFirstRow) {
  Plan plan = planOf(optimizeTrial(
      {row("P1", "2000", "2", "b"), row("P1", "2000", "4", "A"), row("P2", "1000", "1", "B")},
      {6000000, 0}, {}, "short"));
  ASSERT_EQ(plan.patterns.size(), 3u);
  EXPECT_EQ(plan.patterns[0].code, "B");
  EXPECT_EQ(plan.patterns[0].rem, 1000000);
  EXPECT_EQ(plan.patterns[1].code, "A");
  EXPECT_EQ(plan.patterns[1].rem, 0);
  EXPECT_EQ(plan.patterns[1].parts[0].n, 3);
  EXPECT_EQ(plan.patterns[2].rem, 4000000);
  ASSERT_EQ(plan.orders.size(), 2u);
  EXPECT_EQ(plan.orders[0].code, "B");
  EXPECT_EQ(plan.orders[1].code, "A");
}

TEST(Packing, UpperCaseFollowsTheBrowser) {
  Plan plan =
      planOf(optimizeTrial({{"straße ı", "pozi", "X", "100", "1"}}, {6000000, 0}, {}, "short"));
  EXPECT_EQ(plan.patterns[0].code, "STRASSE I");
  EXPECT_EQ(plan.patterns[0].parts[0].poz, "POZI");
}

TEST(Packing, EmptyRowsGiveAnEmptyPlan) {
  for (const char* priority : {"short", "best"}) {
    Plan plan = planOf(optimize({}, {6000000, 6000}, {}, priority));
    EXPECT_TRUE(plan.patterns.empty());
    EXPECT_TRUE(plan.orders.empty());
    EXPECT_EQ(plan.totalBars, 0);
    EXPECT_EQ(plan.totalPieces, 0);
    EXPECT_EQ(plan.K, 6000);
  }
}

// Order records per stock length, in the order the first bar of each was opened.
struct SampleCase {
  const char* priority;
  std::int64_t bars;
  std::vector<std::pair<double, std::int64_t>> perLength;
  std::size_t patterns;
  double remnant;
};

TEST(Packing, SampleProjectUnderEachStrategy) {
  const SampleCase cases[] = {
      {"short", 135, {{5000, 100}, {6000, 10}, {6500, 25}}, 6, 35900},
      {"long", 129, {{6500, 50}, {6000, 10}, {5000, 69}}, 8, 43400},
      {"fit", 129, {{6000, 10}, {6500, 50}, {5000, 69}}, 9, 43400},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.priority);
    Plan plan =
        planOf(optimizeTrial(test::sampleRows(), {6000000, 6000}, test::sampleStock(), c.priority));
    test::expectConsistent(plan);
    EXPECT_EQ(plan.totalBars, c.bars);
    EXPECT_EQ(plan.totalPieces, 600);
    EXPECT_EQ(plan.patterns.size(), c.patterns);
    std::vector<std::pair<double, std::int64_t>> perLength;
    units remnant = 0;
    for (const Order& o : plan.orders) {
      perLength.push_back({mm(static_cast<double>(o.S)), o.bars});
      EXPECT_EQ(o.purchase, 0);
      remnant += o.rem;
    }
    EXPECT_EQ(perLength, c.perLength);
    EXPECT_EQ(remnant, mmUnits(c.remnant));
  }
}

} // namespace
} // namespace qz

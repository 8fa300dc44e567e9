#include "support.hpp"

namespace qz {
namespace {

using test::mmUnits;
using test::row;

TEST(SettingsRule, AcceptsAndScales) {
  Result<Settings> r = settings("6000", "6", 1);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value->S, 6000000);
  EXPECT_EQ(r.value->K, 6000);
  Result<Settings> noKerf = settings("6000", "", 1);
  ASSERT_TRUE(noKerf.ok());
  EXPECT_EQ(noKerf.value->K, 0);
}

TEST(SettingsRule, FailsWithText51) {
  struct Case {
    const char *stock, *kerf;
    std::size_t rows;
  };
  const Case cases[] = {{"", "6", 1},      {"0", "0", 1},       {"-6000", "0", 1},
                        {"6000", "-1", 1}, {"6000", "6000", 1}, {"6000", "7000", 1},
                        {"6000", "6", 0},  {"abc", "6", 1},     {"6000", "x", 1},
                        {"1e13", "0", 1},  {"Infinity", "0", 1}};
  for (const Case& c : cases) {
    Result<Settings> r = settings(c.stock, c.kerf, c.rows);
    EXPECT_FALSE(r.ok()) << c.stock << " / " << c.kerf << " / " << c.rows;
    EXPECT_EQ(r.failure.text, 51);
    EXPECT_EQ(r.failure.detail, "");
  }
}

TEST(SawRule, ReadsTheTrimsAndGripAndRefusesWhatLeavesNoRoom) {
  struct Case {
    const char *front, *end, *grip;
    int text; // 0: accepted
  };
  const Case cases[] = {
      {"", "", "", 0},           {"10", "10,5", "200", 0}, {"0", "0", "0", 0},
      {"-1", "", "", 125},       {"", "x", "", 125},       {"", "", "1e300", 125},
      {"3000", "2994", "", 126}, {"", "", "5994", 0},      {"", "1", "5994", 126},
  };
  const Settings job{mmUnits(6000), mmUnits(6)};
  for (const Case& c : cases) {
    Result<Saw> r = sawSetting(c.front, c.end, c.grip, job);
    SCOPED_TRACE(std::string(c.front) + " / " + c.end + " / " + c.grip);
    EXPECT_EQ(r.ok() ? 0 : r.failure.text, c.text);
  }
  Saw saw = *sawSetting("10", "10,5", "200", job).value;
  EXPECT_EQ(saw.trimFront, mmUnits(10));
  EXPECT_EQ(saw.trimEnd, mmUnits(10.5));
  EXPECT_EQ(saw.grip, mmUnits(200));
}

TEST(StockRule, BuildsEntriesPerCodeInTableOrder) {
  Result<StockMap> r = getStockMap(6000, {{"t64 f 01", "6000", "10"},
                                          {"", "", ""},
                                          {"B", "1000,5", "0"},
                                          {"T64 F 01", "6500", "5"},
                                          {"T64 F 01", "6500", "1e1"},
                                          {"T64F01", "5000", "1"}});
  ASSERT_TRUE(r.ok());
  const StockMap& map = *r.value;
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].first, "T64 F 01");
  ASSERT_EQ(map[0].second.size(), 3u);
  EXPECT_EQ(map[0].second[0].S, 6000000);
  EXPECT_EQ(map[0].second[0].n, 10);
  EXPECT_EQ(map[0].second[2].n, 10);
  EXPECT_EQ(map[1].first, "B");
  EXPECT_EQ(map[1].second[0].S, 1000500);
  EXPECT_EQ(map[1].second[0].n, 0);
  EXPECT_EQ(map[2].first, "T64F01");
}

TEST(StockRule, RefusesWithText72AndTheUpperCaseCode) {
  struct Case {
    StockRow row;
    const char* detail;
  };
  const Case cases[] = {{{"abc", "", ""}, "ABC"},     {{"", "6000", "1"}, ""},
                        {{"a", "6", "1"}, "A"},       {{"a", "5", "1"}, "A"},
                        {{"a", "1.000,5", "1"}, "A"}, {{"a", "6000", ""}, "A"},
                        {{"a", "6000", "-1"}, "A"},   {{"a", "6000", "1,5"}, "A"},
                        {{"a", "6000", "x"}, "A"},    {{"straße", "6000", ""}, "STRASSE"},
                        {{"ıi", "", "1"}, "II"}};
  for (const Case& c : cases) {
    Result<StockMap> r = getStockMap(6000, {{"OK", "6000", "1"}, c.row});
    EXPECT_FALSE(r.ok()) << c.row[0] << " / " << c.row[1] << " / " << c.row[2];
    EXPECT_EQ(r.failure.text, 72);
    EXPECT_EQ(r.failure.detail, c.detail);
  }
}

TEST(StockRule, FirstBadRowWins) {
  Result<StockMap> r = getStockMap(0, {{"a", "", "1"}, {"b", "x", "1"}});
  EXPECT_EQ(r.failure.detail, "A");
}

// A refused cut row names code and position normalised, the rest as typed.
TEST(CutRowRule, RefusesWithText46) {
  struct Case {
    CutRow row;
    const char* detail;
  };
  const Case cases[] = {
      {{"A", "P1", "X", "6001", "1"}, "A / P1 / X / 6001 / 1"},
      {{"A", "P1", "X", "1.000,5", "1"}, "A / P1 / X / 1.000,5 / 1"},
      {{"A", "P1", "X", "0,0004", "1"}, "A / P1 / X / 0,0004 / 1"},
      {{"A", "P1", "X", "-5", "1"}, "A / P1 / X / -5 / 1"},
      {{"A", "P1", "X", "100", "2,5"}, "A / P1 / X / 100 / 2,5"},
      {{"A", "P1", "X", "100", "0"}, "A / P1 / X / 100 / 0"},
      {{"A", "P1", "X", "100", ""}, "A / P1 / X / 100 / "},
      {{"A", "P1", "X", "100", "1", "30", "90"}, "A / P1 / X / 100 / 1"},
      {{"A", "P1", "X", "100", "1", "45°"}, "A / P1 / X / 100 / 1"},
      {{"A", "P1", "X", "100", "1", "45", ""}, "A / P1 / X / 100 / 1"},
      {{"A", "P1", "X", "100", "1", " 45"}, "A / P1 / X / 100 / 1"},
      {{" a ", " d01 ", " x ", "100", "1", "45", "30"}, "A / D01 /  x  / 100 / 1"},
      {{"", "P1", "X", "100", "1"}, " / P1 / X / 100 / 1"},
      {{"A", "", "X", "100", "1"}, "A /  / X / 100 / 1"},
      {{"A", "", "", "", ""}, "A /  /  /  / "},
      {{"A", "P1", "X", "5995", "1"}, "A / P1 / X / 5995 / 1"}, // kerf counted on the last piece
  };
  for (const Case& c : cases) {
    Result<Plan> r = optimizeTrial({row("P0", "100", "1"), c.row}, {6000000, 6000}, {}, "short");
    EXPECT_FALSE(r.ok()) << c.detail;
    EXPECT_EQ(r.failure.text, 46);
    EXPECT_EQ(r.failure.detail, c.detail);
  }
}

TEST(CutRowRule, AcceptsWhatTheRuleAllows) {
  struct Case {
    CutRow row;
    units L;
    std::int64_t n;
  };
  const Case cases[] = {
      {{"A", "P1", "X", "5994", "1"}, 5994000, 1},   {{"A", "P1", "X", "1,5", "2,0"}, 1500, 2},
      {{"A", "P1", "X", "1e3", "1e1"}, 1000000, 10}, {{"A", "P1", "X", "0x10", "0b11"}, 16000, 3},
      {{"A", "P1", "X", "4,0005", "1"}, 4000, 1},    {{"A", "P1", "X", "1.000", "1"}, 1000, 1},
  };
  for (const Case& c : cases) {
    Plan plan = test::planOf(optimizeTrial({c.row}, {6000000, 6000}, {}, "short"));
    ASSERT_EQ(plan.patterns.size(), 1u) << c.row[3];
    EXPECT_EQ(plan.patterns[0].parts[0].L, c.L);
    EXPECT_EQ(plan.totalPieces, c.n);
  }
}

TEST(CutRowRule, AnglesDefaultToNinetyAndRightFollowsLeft) {
  Plan plan = test::planOf(optimizeTrial({{"A", "P1", "X", "100", "1"},
                                          {"A", "P2", "X", "100", "1", "45"},
                                          {"A", "P3", "X", "100", "1", "45", "90"}},
                                         {6000000, 0}, {}, "short"));
  ASSERT_EQ(plan.patterns.size(), 1u);
  const auto& parts = plan.patterns[0].parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].angle + "/" + parts[0].right, "90/90");
  EXPECT_EQ(parts[1].angle + "/" + parts[1].right, "45/45");
  EXPECT_EQ(parts[2].angle + "/" + parts[2].right, "45/90");
}

TEST(CutRowRule, LongestUsableLengthCountsOnlyStockOnHand) {
  CutRow piece = row("P1", "6500", "1");
  Result<Plan> none =
      optimizeTrial({piece}, {6000000, 0}, test::stockOf("A", {{7000, 0}}), "short");
  EXPECT_EQ(none.failure.text, 46);
  EXPECT_EQ(none.failure.detail, "A / P1 / X / 6500 / 1");
  EXPECT_TRUE(optimizeTrial({piece}, {6000000, 0}, test::stockOf("A", {{7000, 1}}), "short").ok());
}

TEST(CutRowRule, PieceLimitCountsRowByRow) {
  // 5,000,000 pieces are allowed; the row that passes the limit fails even
  // when a later row is bad, and a bad row before it is reported first.
  EXPECT_TRUE(
      optimizeTrial({row("P1", "1", "4999999"), row("P2", "1", "1")}, {6000000, 0}, {}, "short")
          .ok());
  Result<Plan> over =
      optimizeTrial({row("P1", "1", "4999999"), row("P2", "1", "2"), row("P3", "x", "1")},
                    {6000000, 0}, {}, "short");
  EXPECT_EQ(over.failure.text, 47);
  EXPECT_EQ(over.failure.detail, "");
  Result<Plan> badFirst =
      optimizeTrial({row("P3", "x", "1"), row("P1", "1", "5000001")}, {6000000, 0}, {}, "short");
  EXPECT_EQ(badFirst.failure.text, 46);
}

TEST(CutRowRule, RefusedRowLateInDataStopsBeforeAnyPacking) {
  // The first code alone would fail in packing; the late refused row is reported.
  Result<Plan> r =
      optimizeTrial({row("P1", "6500", "2"), row("P2", "1", "1", "B"), row("P3", "0", "1", "C")},
                    {6000000, 0}, test::stockOf("A", {{7000, 1}}), "short");
  EXPECT_EQ(r.failure.text, 46);
  EXPECT_EQ(r.failure.detail, "C / P3 / X / 0 / 1");
}

// Codes upper-cased in the order of their first row, "" for every code;
// prices per bar as read, per metre once rounded to a bar's.
TEST(BuyRule, ReadsLengthsAndPricesPerCode) {
  Result<BuyMap> r = buySetting(mmUnits(6), {{"t64", "6000", "10,2", "m"},
                                             {"", "", "", ""},
                                             {"", "7000", "", ""},
                                             {"T64", "6500", "66", "bar"},
                                             {" b ", "5000,5", "0", "bar"},
                                             {"t64 ", " 12 ", " 1 ", " m "}});
  ASSERT_TRUE(r.ok()) << r.failure.text << " " << r.failure.detail;
  const BuyMap& map = *r.value;
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].first, "T64");
  ASSERT_EQ(map[0].second.size(), 3u);
  EXPECT_EQ(map[0].second[0].S, mmUnits(6000));
  EXPECT_EQ(map[0].second[0].price, 61200);
  EXPECT_EQ(map[0].second[1].price, 66000);
  EXPECT_EQ(map[0].second[2].S, mmUnits(12));
  EXPECT_EQ(map[0].second[2].price, 12);
  EXPECT_EQ(map[1].first, "");
  EXPECT_EQ(map[1].second[0].S, mmUnits(7000));
  EXPECT_EQ(map[1].second[0].price, std::nullopt);
  EXPECT_EQ(map[2].first, "B");
  EXPECT_EQ(map[2].second[0].S, 5000500);
  EXPECT_EQ(map[2].second[0].price, 0);
  EXPECT_TRUE(buySetting(0, {}).value->empty());
  EXPECT_TRUE(buySetting(0, {{" ", "", "", " "}}).value->empty());
}

// The row number counts every row from 1, blank ones included.
TEST(BuyRule, RefusesARowWithText136AndAPartlyPricedCodeWith137) {
  struct Case {
    BuyRow row;
    int text;
  };
  const Case cases[] = {
      {{"A", "", "", ""}, 136},         {{"A", "x", "", ""}, 136},
      {{"A", "6", "", ""}, 136},        {{"A", "5", "1", "bar"}, 136},
      {{"A", "-6000", "", ""}, 136},    {{"A", "1e300", "", ""}, 136},
      {{"A", "1.000,5", "", ""}, 136},  {{"A", "7000", "-1", "bar"}, 136},
      {{"A", "7000", "x", "bar"}, 136}, {{"A", "7000", "1e300", "bar"}, 136},
      {{"A", "7000", "1", ""}, 136},    {{"A", "7000", "1", "mm"}, 136},
      {{"A", "7000", "1", "Bar"}, 136}, {{"A", "7000", "", "m"}, 136},
      {{"a", "6000", "", ""}, 136},     {{"A", "7000", "1", "m"}, 137},
      {{"", "7000", "1", "bar"}, 0},    {{"B", "6000", "1", "bar"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row[0] + " / " + c.row[1] + " / " + c.row[2] + " / " + c.row[3]);
    Result<BuyMap> r = buySetting(mmUnits(6), {{"A", "6000", "", ""}, {"", "", "", ""}, c.row});
    EXPECT_EQ(r.ok() ? 0 : r.failure.text, c.text);
    EXPECT_EQ(r.failure.detail, c.text ? "3" : "");
  }
  Result<BuyMap> first = buySetting(0, {{"A", "x", "", ""}, {"B", "", "1", ""}});
  EXPECT_EQ(first.failure.detail, "1");
}

// Thousandths of the price unit per metre over thousandths of a millimetre.
TEST(BuyRule, APricePerMetreRoundsToTheNearestThousandthHalvesUp) {
  struct Case {
    units perMetre, S, bar;
  };
  const Case cases[] = {{10200, mmUnits(6500), 66300},
                        {10000, mmUnits(6000), 60000},
                        {12345, 1234500, 15240},
                        {1, 500000, 1},
                        {1, 499999, 0},
                        {3, 500000, 2},
                        {0, mmUnits(6000), 0},
                        {1, 1500000, 2},
                        {999'999'999, mmUnits(6000), 5'999'999'994}};
  for (const Case& c : cases)
    EXPECT_EQ(barPrice(c.perMetre, c.S), c.bar) << c.perMetre << " x " << c.S;
}

} // namespace
} // namespace qz

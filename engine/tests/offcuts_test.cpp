#include "support.hpp"
#include "text_icu.hpp"

#include <random>
#include <tuple>

namespace qz {
namespace {

using test::mmUnits;

// Sets only the code, the remnant of one bar and the number of such bars; the other fields keep
// their defaults, so the result suits offcuts but is no complete pattern.
Pattern remnant(const std::string& code, double remMm, std::int64_t count) {
  Pattern p;
  p.code = code;
  p.rem = mmUnits(remMm);
  p.count = count;
  return p;
}

using Listed = std::vector<std::tuple<std::string, units, std::int64_t>>;

// Keeps the order of the list, so a comparison with an expected Listed checks the sorting as well
// as the contents.
Listed listed(const std::vector<Offcut>& list) {
  Listed out;
  for (const Offcut& o : list)
    out.emplace_back(o.code, o.L, o.n);
  return out;
}

TEST(Offcuts, ARemnantExactlyAtTheLeastLengthIsKept) {
  Plan plan;
  // The middle remnant is a thousandth of a millimetre short and must go, while the equal one
  // stays: the limit is inclusive.
  plan.patterns = {remnant("A", 1000, 3), remnant("A", 999.999, 5), remnant("A", 1000.001, 1)};
  EXPECT_EQ(listed(offcuts(plan, mmUnits(1000))),
            (Listed{{"A", mmUnits(1000), 3}, {"A", mmUnits(1000.001), 1}}));
}

TEST(Offcuts, BarsOfOnePatternCountOnceEachAndLikeRemnantsAddUp) {
  // 2,500 mm twice on a 6,000 mm bar: every bar leaves 1,000 mm.
  Plan plan = test::planOf(optimize({test::row("D1", "2500", "10")}, {mmUnits(6000), 0}, {}));
  ASSERT_EQ(plan.patterns.size(), 1u);
  EXPECT_EQ(plan.patterns[0].count, 5);
  EXPECT_EQ(listed(offcuts(plan, mmUnits(1000))), (Listed{{"A", mmUnits(1000), 5}}));
  EXPECT_TRUE(offcuts(plan, mmUnits(1000.001)).empty());

  plan.patterns.push_back(remnant("A", 1000, 2));
  EXPECT_EQ(listed(offcuts(plan, mmUnits(500))), (Listed{{"A", mmUnits(1000), 7}}));
}

TEST(Offcuts, APlanWithoutRemnantsKeepsNone) {
  Plan plan = test::planOf(optimize({test::row("D1", "3000", "4")}, {mmUnits(6000), 0}, {}));
  ASSERT_EQ(plan.patterns[0].rem, 0);
  EXPECT_TRUE(offcuts(plan, 1).empty());
  keepOffcuts(plan, 1);
  ASSERT_TRUE(plan.offcuts.has_value());
  EXPECT_TRUE(plan.offcuts->empty());
}

TEST(Offcuts, TheListIsAbsentWithTheSettingOff) {
  Plan plan = test::planOf(optimize({test::row("D1", "2500", "10")}, {mmUnits(6000), 0}, {}));
  keepOffcuts(plan, 0);
  EXPECT_FALSE(plan.offcuts.has_value());
}

TEST(Offcuts, SortedByCodeInTheCollationThenByLength) {
  Plan plan;
  plan.patterns = {remnant("İ2", 800, 1),  remnant("I1", 900, 1), remnant("Ç1", 700, 1),
                   remnant("C2", 1200, 1), remnant("C2", 600, 1), remnant("D", 500, 1)};
  // Turkish has Ç as a letter between C and D, and İ after I. Plain byte order would put Ç1 behind
  // I1, so the expected order needs the collation.
  ASSERT_TRUE(text::useLocale("tr"));
  std::vector<std::string> codes;
  std::vector<units> lengths;
  for (const Offcut& o : offcuts(plan, mmUnits(500)))
    codes.push_back(o.code), lengths.push_back(o.L);
  EXPECT_EQ(codes, (std::vector<std::string>{"C2", "C2", "Ç1", "D", "I1", "İ2"}));
  // Within one code the shorter remnant comes first, although the plan holds the 1200 before the
  // 600.
  EXPECT_EQ(lengths[0], mmUnits(600));
  EXPECT_EQ(lengths[1], mmUnits(1200));
  ASSERT_TRUE(text::useLocale("en-US"));
  EXPECT_EQ(offcuts(plan, mmUnits(500))[0].code, "Ç1"); // here Ç is a C with an accent
}

TEST(Offcuts, TheSettingIsALengthOrEmpty) {
  const std::pair<const char*, units> fine[] = {
      {"", 0}, {"0", 0}, {"1000", mmUnits(1000)}, {"  750.5 ", mmUnits(750.5)}};
  for (auto [text, expected] : fine) {
    Result<units> r = offcutSetting(text);
    ASSERT_TRUE(r.ok()) << text;
    EXPECT_EQ(*r.value, expected) << text;
  }
  // A negative length, a text that is no number and a length far too large all fail with the same
  // failure text.
  for (const char* text : {"-1", "abc", "1e300"}) {
    Result<units> r = offcutSetting(text);
    EXPECT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.failure.text, 114) << text;
  }
}

} // namespace
} // namespace qz

namespace qz {
namespace {

// Sums the remnants too short to keep, once per bar: with a least length of 1000 mm, a remnant of
// 999 on three bars adds 2997, and one of 1000 adds nothing.
units scrapOf(const Plan& plan, units least) {
  units scrap = 0;
  for (const Pattern& p : plan.patterns)
    scrap += p.rem < least ? p.rem * p.count : 0;
  return scrap;
}

// The preference for less scrap acts only among plans equal in every goal,
// and there it leaves less scrap.
TEST(Offcuts, LessScrapNeverCostsAGoal) {
  std::mt19937 rng(28);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  units scrapOff = 0, scrapOn = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<CutRow> rows;
    for (int i = pick(2, 6); i > 0; --i)
      rows.push_back(test::row("P" + std::to_string(i), std::to_string(pick(200, 2900)),
                               std::to_string(pick(1, 12))));
    StockMap stock =
        pick(0, 1) ? test::stockOf("A", {{5000, pick(0, 6)}, {6500, pick(0, 4)}}) : StockMap{};
    units least = mmUnits(pick(0, 1) ? 500 : 1000), K = mmUnits(pick(0, 5));
    for (const char* priority : {"optimal", "stock"}) {
      Plan off = test::planOf(optimize(rows, {mmUnits(6000), K}, stock, priority));
      Plan on = test::planOf(optimize(rows, {mmUnits(6000), K, least}, stock, priority, nullptr));
      test::expectConsistent(on);
      ASSERT_EQ(on.quality.size(), 1u);
      const Quality &q = on.quality[0], &r = off.quality[0];
      EXPECT_EQ(std::tuple(q.used, q.bought, q.proven), std::tuple(r.used, r.bought, r.proven))
          << priority;
      EXPECT_EQ(on.totalBars, off.totalBars) << priority;
      EXPECT_LE(scrapOf(on, least), scrapOf(off, least)) << priority;
      scrapOff += scrapOf(off, least);
      scrapOn += scrapOf(on, least);
    }
  }
  EXPECT_LT(scrapOn, scrapOff);
}

} // namespace
} // namespace qz

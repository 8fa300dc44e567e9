#include "support.hpp"

namespace qz {
namespace {

using test::row;

// 1 mm pieces fill 6000 mm bars 6000 at a time, so millions of pieces pack fast.
TEST(Limits, FiveMillionPiecesAreAllowed) {
  for (const char* priority : {"short", "best"}) {
    Result<Plan> r = optimize({row("P1", "1", "2500000"), row("P2", "1", "2500000")}, {6000000, 0},
                              {}, priority);
    ASSERT_TRUE(r.ok()) << priority;
    EXPECT_EQ(r.value->totalPieces, 5000000);
    test::expectConsistent(*r.value);
  }
}

TEST(Limits, OnePieceMoreFailsWithText47) {
  for (const char* priority : {"short", "best"}) {
    Result<Plan> r = optimize({row("P1", "1", "2500000"), row("P2", "1", "2500001")}, {6000000, 0},
                              {}, priority);
    EXPECT_EQ(r.failure.text, 47) << priority;
  }
}

// 600 mm pieces in 1000 mm bars: one bar each.
TEST(Limits, BarLimit) {
  for (const char* priority : {"short", "long", "best"}) {
    Result<Plan> ok = optimize({row("P1", "600", "500000")}, {1000000, 0}, {}, priority);
    ASSERT_TRUE(ok.ok()) << priority;
    EXPECT_EQ(ok.value->totalBars, 500000);
    Result<Plan> over = optimize({row("P1", "600", "500001")}, {1000000, 0}, {}, priority);
    EXPECT_EQ(over.failure.text, 48) << priority;
    EXPECT_EQ(over.failure.detail, "");
  }
}

TEST(Limits, BarLimitCountsOverAllCodesOfOneCall) {
  std::vector<CutRow> rows{row("P1", "600", "300000", "A"), row("P1", "600", "200001", "B")};
  EXPECT_EQ(optimize(rows, {1000000, 0}, {}, "short").failure.text, 48);
  // Under "best" each group stays below the limit; the total does not.
  EXPECT_EQ(optimize(rows, {1000000, 0}, {}, "best").failure.text, 48);
}

TEST(Limits, BarsAreTestedBeforePiecesUnderBest) {
  // 500,001 bars and 5,000,100 pieces in all.
  std::vector<CutRow> rows{row("P1", "600", "300000", "A"), row("P2", "1", "100", "A"),
                           row("P1", "600", "200001", "B"), row("P2", "1", "4499999", "B")};
  EXPECT_EQ(optimize(rows, {1000000, 0}, {}, "best").failure.text, 48);
}

} // namespace
} // namespace qz

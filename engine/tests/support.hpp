// Small builders and checks shared by the engine tests.
#pragma once

#include "engine.hpp"

#include <gtest/gtest.h>

namespace qz::test {

inline units mmUnits(double millimetres) { return static_cast<units>(millimetres * unit); }

// One profile code, angles 90, part "X" unless named.
inline CutRow row(const std::string& poz, const std::string& length, const std::string& quantity,
                  const std::string& code = "A", const std::string& part = "X") {
  return {code, poz, part, length, quantity, "90", "90"};
}

inline StockMap stockOf(const std::string& code,
                        std::vector<std::pair<double, std::int64_t>> list) {
  std::vector<StockEntry> entries;
  for (auto [S, n] : list)
    entries.push_back({mmUnits(S), n});
  return {{code, entries}};
}

// The sample project of the page.
inline std::vector<CutRow> sampleRows() {
  return {{"T64 F 01", "D01", "Kasa yatay", "1000", "200", "45", "45"},
          {"T64 F 01", "D01", "Kasa düşey", "500", "200", "45", "45"},
          {"T64 F 01", "D04", "Kasa yatay", "1250", "100", "90", "90"},
          {"T64 F 01", "D04", "Kasa düşey", "2580", "100", "90", "45"}};
}

inline StockMap sampleStock() { return stockOf("T64 F 01", {{6000, 10}, {6500, 50}, {5000, 100}}); }

inline Plan planOf(const Result<Plan>& r) {
  EXPECT_TRUE(r.ok()) << "failed with text " << r.failure.text << ": " << r.failure.detail;
  return r.ok() ? *r.value : Plan{};
}

// The sums every plan must keep.
inline void expectConsistent(const Plan& plan) {
  std::int64_t patternBars = 0, orderBars = 0, pieces = 0;
  for (const Pattern& p : plan.patterns) {
    patternBars += p.count;
    units net = 0;
    std::int64_t n = 0;
    for (const Part& part : p.parts) {
      pieces += part.n * p.count;
      net += part.L * part.n;
      n += part.n;
    }
    EXPECT_EQ(p.net, net);
    EXPECT_EQ(p.kerf, plan.K * n);
    EXPECT_EQ(p.net + p.kerf + p.trims.value_or(0) + p.rem, p.S);
    EXPECT_GE(p.rem, 0);
  }
  for (const Order& o : plan.orders) {
    orderBars += o.bars;
    EXPECT_EQ(o.inventory + o.purchase, o.bars);
    EXPECT_EQ(o.net + o.cut + o.trims.value_or(0) + o.rem, o.bars * o.S);
  }
  EXPECT_EQ(plan.totalBars, patternBars);
  EXPECT_EQ(plan.totalBars, orderBars);
  EXPECT_EQ(plan.totalPieces, pieces);
}

} // namespace qz::test

// Every strategy's plan keeps what every plan must keep, on generated jobs of
// 1 to 150 lengths a code: pieces from short to over half a bar, bars on
// hand of several lengths, the offcut setting and kerf. Where a code has
// nothing on hand, every bound bounds every strategy's plan ("stock"'s at
// prices only the plans at its purchase). With buyable
// lengths listed, every cost bound bounds every strategy's cost, and "stock"
// costs no more than "best".
#include "properties.hpp"
#include "support.hpp"

#include <algorithm>
#include <map>
#include <random>

namespace qz {
namespace {

struct Job {
  std::vector<CutRow> rows;
  Settings settings;
  StockMap stock;
};

// Rows for codes P0, P1... and "" as described at generate.
BuyMap buyTable(std::mt19937& rng, const Settings& settings, int codes) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<BuyRow> rows;
  for (int c = -1; c < codes; ++c) {
    int kind = pick(0, 3); // none, per bar, per metre, no price
    if (kind == 0)
      continue;
    std::string code = c < 0 ? "" : "P" + std::to_string(c);
    std::vector<units> lengths{settings.S};
    for (int extra = pick(0, 2); extra > 0; --extra)
      if (units S = settings.S + pick(-20, 20) * 100 * unit;
          S > settings.S / 2 && std::find(lengths.begin(), lengths.end(), S) == lengths.end())
        lengths.push_back(S);
    for (units S : lengths) {
      std::string length = std::to_string(S / unit);
      // Now and then a length comes free, which no purchase bound may divide by.
      bool free = pick(0, 9) == 0;
      std::string bar =
          free ? "0" : std::to_string(pick(200, 1200)) + "," + std::to_string(pick(0, 9));
      std::string metre =
          free ? "0" : std::to_string(pick(5, 20)) + "," + std::to_string(pick(0, 999));
      rows.push_back(kind == 1   ? BuyRow{code, length, bar, "bar"}
                     : kind == 2 ? BuyRow{code, length, metre, "m"}
                                 : BuyRow{code, length, "", ""});
    }
  }
  Result<BuyMap> map = buySetting(settings.K, rows);
  EXPECT_TRUE(map.ok()) << map.failure.text << " " << map.failure.detail;
  return map.ok() ? *map.value : BuyMap{};
}

// With the saw's terms: trims of up to 20 mm, a grip of up to 500 mm or
// none, the end trim left out now and then so that a piece may end a bar;
// pieces are then sized to the bars' room, so those cut from whole bars
// fill it exactly.
//
// With buyable lengths, a code now and then has rows of its own, priced per
// bar or per metre or not at all, and the other codes now and then share
// the rows for every code; each group holds the default length, so that a
// piece sized to it is always cut, beside a shorter or longer one or two.
Job generate(std::mt19937& rng, bool withSaw = false, bool withBuy = false) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Job g;
  g.settings.S = pick(40, 70) * 100 * unit;
  g.settings.K = pick(0, 2) ? pick(0, 6) * unit : 0;
  g.settings.offcut = pick(0, 1) ? pick(3, 15) * 100 * unit : 0;
  Saw& saw = g.settings.saw;
  if (withSaw) {
    saw.trimFront = pick(0, 20) * unit;
    saw.trimEnd = pick(0, 2) ? pick(1, 20) * unit : 0;
    saw.grip = pick(0, 3) ? pick(50, 500) * unit : 0;
  }
  for (int c = 0, codes = pick(1, 2); c < codes; ++c) {
    std::string code = "P" + std::to_string(c);
    int bar = static_cast<int>((saw.room(g.settings.S) - saw.band()) / unit);
    int kerf = static_cast<int>(g.settings.K / unit);
    std::map<int, int> pieces;
    // Codes of over 40 lengths whose pieces fill whole bars are filled before
    // their relaxation: pieces of a twentieth to half a bar, cut from bars.
    int kind = pick(0, 2);
    if (kind == 2) {
      for (int bars = pick(8, 30); bars > 0; --bars)
        for (int room = static_cast<int>(saw.room(g.settings.S) / unit); room > 0;) {
          int length = pick(bar / 20, bar / 2);
          if (room - length - kerf < bar / 20 + kerf)
            length = room - kerf;
          ++pieces[length];
          room -= length + kerf;
        }
    } else {
      int shortest = bar / pick(4, 30);
      int longest = bar / pick(1, 3) - 10;
      for (int i = kind == 0 ? pick(1, 40) : pick(41, 150); i > 0; --i) {
        int length = pick(shortest, longest);
        pieces[length] += pick(1, 6);
      }
    }
    for (auto [length, n] : pieces)
      g.rows.push_back(test::row("D" + std::to_string(g.rows.size()), std::to_string(length),
                                 std::to_string(n), code));
    // Filling takes bars of one length: those codes have the default length on hand or none.
    std::vector<StockEntry> onHand;
    for (int s = kind == 2 ? pick(0, 1) : pick(0, 3); s > 0; --s) {
      units S = kind == 2 ? g.settings.S : pick(30, 75) * 100 * unit;
      onHand.push_back({S, pick(0, 12)});
    }
    if (!onHand.empty())
      g.stock.push_back({code, onHand});
  }
  if (withBuy)
    g.settings.buy = buyTable(rng, g.settings, pick(1, 2));
  return g;
}

bool nothingOnHand(const StockMap& stock, const std::string& code) {
  for (const auto& [key, entries] : stock)
    for (const StockEntry& e : entries)
      if (key == code && e.n > 0)
        return false;
  return true;
}

void expectPropertiesOfEveryStrategy(const Job& g) {
  std::map<std::string, units> leastUsed, highestBound, leastCost, highestCostBound, bestCost;
  for (const char* priority : {"best", "short", "long", "optimal", "stock"}) {
    SCOPED_TRACE(priority);
    // A small search budget keeps the run short and reaches the searches cut short.
    Result<Plan> r = optimize(g.rows, g.settings, g.stock, priority, nullptr, 3'000'000);
    ASSERT_TRUE(r.ok()) << r.failure.text << " " << r.failure.detail;
    for (const std::string& fault : test::faults(g.rows, g.settings, g.stock, priority, *r.value))
      ADD_FAILURE() << fault;
    for (const Quality& q : r.value->quality) {
      auto least = leastUsed.try_emplace(q.code, q.used).first;
      least->second = std::min(least->second, q.used);
      // At prices "stock" bounds the material at the cheapest purchase only.
      bool atPrices = buyableOf(g.settings, q.code).front().price.has_value();
      if (std::string_view(priority) != "stock" || !atPrices) {
        auto highest = highestBound.try_emplace(q.code, q.bound).first;
        highest->second = std::max(highest->second, q.bound);
      }
      if (!q.cost)
        continue;
      auto cheapest = leastCost.try_emplace(q.code, *q.cost).first;
      cheapest->second = std::min(cheapest->second, *q.cost);
      auto costBound = highestCostBound.try_emplace(q.code, *q.costBound).first;
      costBound->second = std::max(costBound->second, *q.costBound);
      if (std::string_view(priority) == "best")
        bestCost[q.code] = *q.cost;
      if (std::string_view(priority) == "stock")
        EXPECT_LE(*q.cost, bestCost[q.code]) << q.code << ": \"stock\" costs more than \"best\"";
    }
  }
  for (const auto& [code, bound] : highestCostBound)
    EXPECT_LE(bound, leastCost[code]) << code << ": a cost bound above a plan's cost";
  for (const auto& [code, bound] : highestBound)
    if (nothingOnHand(g.stock, code))
      EXPECT_LE(bound, leastUsed[code]) << code;
}

TEST(Properties, EveryStrategyOnGeneratedJobs) {
  std::mt19937 rng(20270104);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectPropertiesOfEveryStrategy(generate(rng));
  }
}

TEST(Properties, EveryStrategyUnderTheSawsTerms) {
  std::mt19937 rng(20270105);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectPropertiesOfEveryStrategy(generate(rng, true));
  }
}

TEST(Properties, EveryStrategyWithBuyableLengths) {
  std::mt19937 rng(20270106);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectPropertiesOfEveryStrategy(generate(rng, round % 2 == 1, true));
  }
}

// Pieces of a twentieth to half a 6000 mm bar, 1 to 6 of each, kerf 0: the
// filling before the relaxation packs the code in 49 bars, the greedy
// strategies cut 50, and their quality must say so.
TEST(Properties, GreedyQualityIsOfItsOwnBarsWhereTheBoundingPacksBetter) {
  std::mt19937 rng(256);
  std::vector<CutRow> rows;
  for (int i = 0; i < 60; ++i) {
    int length = std::uniform_int_distribution<int>(300, 3000)(rng);
    int quantity = std::uniform_int_distribution<int>(1, 6)(rng);
    rows.push_back(
        test::row("D" + std::to_string(i), std::to_string(length), std::to_string(quantity)));
  }
  Settings settings{test::mmUnits(6000), 0};
  StockMap stock = test::stockOf("A", {{6000, 9}});
  Plan optimal = test::planOf(optimize(rows, {settings.S, 0}, stock, "optimal"));
  for (const char* priority : {"best", "short", "long"}) {
    SCOPED_TRACE(priority);
    Plan plan = test::planOf(optimize(rows, {settings.S, 0}, stock, priority));
    EXPECT_EQ(test::faults(rows, settings, stock, priority, plan), std::vector<std::string>{});
    EXPECT_EQ(plan.quality[0].used, test::mmUnits(300000));
    EXPECT_FALSE(plan.quality[0].proven);
    EXPECT_LE(plan.quality[0].bound, optimal.quality[0].used);
  }
  EXPECT_EQ(optimal.quality[0].used, test::mmUnits(294000));
  EXPECT_TRUE(optimal.quality[0].proven);
}

} // namespace
} // namespace qz

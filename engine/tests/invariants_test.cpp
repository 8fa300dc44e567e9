// Plans of generated inputs keep their sums, and match a plain piece-by-piece
// packing that scans every open bar.
#include "support.hpp"

#include <limits>
#include <map>
#include <optional>
#include <random>

namespace qz {
namespace {

struct Input {
  std::vector<CutRow> rows;
  StockMap stock;
  units defaultS = 0, K = 0;
  Saw saw;
  BuyMap buy;
  Settings settings() const { return {defaultS, K, 0, saw, buy}; }
};

// One code, items of distinct lengths so that the order of items is by length alone.
// With shared lengths, many stock entries repeat a few lengths and run out early.
Input generate(std::mt19937& rng, bool sharedLengths = false) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Input in;
  in.defaultS = pick(2000, 6000) * 1000;
  in.K = pick(0, 1) ? pick(0, 8) * 1000 : 0;
  std::vector<StockEntry> entries;
  for (int i = pick(0, sharedLengths ? 12 : 4); i > 0; --i)
    entries.push_back({(sharedLengths ? pick(3, 7) * 1000 : pick(1000, 7000)) * 1000,
                       pick(0, sharedLengths ? 2 : 6)});
  if (!entries.empty())
    in.stock.push_back({"A", entries});
  std::vector<int> lengths;
  for (int i = pick(1, 8); i > 0; --i) {
    int L = pick(100, 1900) + static_cast<int>(lengths.size()) * 2000; // distinct
    lengths.push_back(L % (in.defaultS / 1000 - 10) + 1);
  }
  std::sort(lengths.begin(), lengths.end());
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  for (std::size_t i = 0; i < lengths.size(); ++i)
    in.rows.push_back({"A", "P" + std::to_string(i), "X", std::to_string(lengths[i]),
                       std::to_string(pick(1, 40))});
  return in;
}

struct RefBar {
  units S, rem;
  bool bought;
  std::map<int, std::int64_t> parts;
  long stamp; // when it was last put back
};

// The plain packing: every piece scans every open bar, and a bar takes it
// where what stays behind is nothing or at least the grip.
std::vector<RefBar> referencePack(const Input& in, const std::string& priority) {
  std::vector<std::pair<units, std::int64_t>> items;
  for (const CutRow& r : in.rows)
    items.push_back({static_cast<units>(scale(r[3])), static_cast<std::int64_t>(num(r[4]))});
  std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first > b.first; });
  std::vector<StockEntry> stock = in.stock.empty() ? std::vector<StockEntry>{} : in.stock[0].second;
  std::stable_sort(stock.begin(), stock.end(),
                   [&](auto& a, auto& b) { return priority == "long" ? a.S > b.S : a.S < b.S; });
  // Bars bought never run out, and are chosen by the same rule.
  std::vector<StockEntry> market;
  for (const Buyable& b : buyableOf(in.settings(), "A"))
    market.push_back({b.S, std::numeric_limits<std::int64_t>::max()});
  std::stable_sort(market.begin(), market.end(),
                   [&](auto& a, auto& b) { return priority == "long" ? a.S > b.S : a.S < b.S; });
  const Saw& saw = in.saw;
  auto takes = [&](units room, units cost) {
    units behind = room - cost + saw.held() + saw.trimEnd;
    return room >= cost && (behind == 0 || behind >= saw.grip);
  };
  auto choose = [&](std::vector<StockEntry>& from, units cost) {
    StockEntry* chosen = nullptr;
    for (StockEntry& e : from) {
      units room = saw.room(e.S), chosenRoom = chosen ? saw.room(chosen->S) : 0;
      if (e.n > 0 && takes(room, cost) &&
          (!chosen ||
           (priority == "fit" && (room % cost < chosenRoom % cost ||
                                  (room % cost == chosenRoom % cost && e.S < chosen->S)))))
        chosen = &e;
    }
    return chosen;
  };
  std::vector<RefBar> bars;
  long clock = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    units cost = items[static_cast<std::size_t>(i)].first + in.K;
    for (std::int64_t k = 0; k < items[static_cast<std::size_t>(i)].second; ++k) {
      RefBar* best = nullptr;
      for (RefBar& b : bars)
        if (takes(b.rem, cost) &&
            (!best || b.rem < best->rem || (b.rem == best->rem && b.stamp > best->stamp)))
          best = &b;
      if (!best) {
        StockEntry* chosen = choose(stock, cost);
        StockEntry* bought = chosen ? nullptr : choose(market, cost);
        if (chosen)
          --chosen->n;
        // No length takes the piece: the engine refuses the input.
        units S = chosen ? chosen->S : bought ? bought->S : in.defaultS;
        bars.push_back({S, saw.room(S), !chosen, {}, 0});
        best = &bars.back();
      }
      best->rem -= cost;
      ++best->parts[i];
      best->stamp = ++clock;
    }
  }
  return bars;
}

// Pattern records as (S, source, count, rem, (L, n) per part).
using Row = std::tuple<units, std::string, std::int64_t, units,
                       std::vector<std::pair<units, std::int64_t>>>;

std::vector<Row> referencePatterns(const Input& in, const std::vector<RefBar>& bars) {
  std::vector<units> lengths;
  for (const CutRow& r : in.rows)
    lengths.push_back(static_cast<units>(scale(r[3])));
  std::sort(lengths.rbegin(), lengths.rend());
  std::vector<Row> rows;
  for (const RefBar& b : bars) {
    std::vector<std::pair<units, std::int64_t>> parts;
    for (auto [item, count] : b.parts)
      parts.push_back({lengths[static_cast<std::size_t>(item)], count});
    std::string source = b.bought ? "purchase" : "inventory";
    auto same = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
      return std::get<0>(r) == b.S && std::get<1>(r) == source && std::get<4>(r) == parts;
    });
    if (same == rows.end())
      rows.push_back({b.S, source, 1, b.rem + in.saw.held(), parts});
    else
      ++std::get<2>(*same);
  }
  return rows;
}

std::vector<Row> enginePatterns(const Plan& plan) {
  std::vector<Row> rows;
  for (const Pattern& p : plan.patterns) {
    std::vector<std::pair<units, std::int64_t>> parts;
    for (const Part& part : p.parts)
      parts.push_back({part.L, part.n});
    rows.push_back({p.S, p.source, p.count, p.rem, parts});
  }
  return rows;
}

// The input is of one code, so "best" is the trial with the best score, the
// first of equals.
void expectLikeReference(const Input& in) {
  std::optional<Plan> top;
  for (const char* priority : {"short", "long", "fit"}) {
    Result<Plan> r = optimizeTrial(in.rows, in.settings(), in.stock, priority);
    if (!r.ok()) {
      EXPECT_EQ(r.failure.text, 46);
      continue;
    }
    test::expectConsistent(*r.value);
    EXPECT_EQ(enginePatterns(*r.value), referencePatterns(in, referencePack(in, priority)))
        << priority;
    if (!top || compare(*r.value, *top) < 0)
      top = *r.value;
  }
  Result<Plan> best = optimize(in.rows, in.settings(), in.stock, "best");
  ASSERT_EQ(best.ok(), top.has_value());
  if (!top)
    return;
  test::expectConsistent(*best.value);
  EXPECT_EQ(enginePatterns(*best.value), enginePatterns(*top));
}

TEST(Invariants, GeneratedInputs) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectLikeReference(generate(rng));
  }
}

TEST(Invariants, StockOfFewLengthsRunningOut) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    expectLikeReference(generate(rng, true));
  }
}

// Trims of up to 30 mm, a grip of up to 800 mm, the end trim now and then
// left out so that a piece may end a bar.
TEST(Invariants, UnderTheSawsTerms) {
  std::mt19937 rng(20270104);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Input in = generate(rng, round % 2 == 1);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    in.saw.trimFront = pick(0, 30) * unit;
    in.saw.trimEnd = pick(0, 1) ? pick(1, 30) * unit : 0;
    in.saw.grip = pick(0, 3) ? pick(20, 800) * unit : 0;
    expectLikeReference(in);
  }
}

// One to three buyable lengths, now and then too short for the longest
// piece, for the code or for every code, with prices or without, which
// only "best"'s choice among the three weighs.
TEST(Invariants, BuyableLengths) {
  std::mt19937 rng(20270106);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Input in = generate(rng, round % 2 == 1);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Buyable> lengths;
    bool priced = pick(0, 1) == 1;
    for (int i = pick(1, 3); i > 0; --i) {
      units S = pick(2000, 7000) * unit;
      if (std::none_of(lengths.begin(), lengths.end(), [&](const Buyable& b) { return b.S == S; }))
        lengths.push_back({S, priced ? std::optional<units>(pick(1, 100) * unit) : std::nullopt});
    }
    in.buy = {{pick(0, 1) ? "A" : "", lengths}};
    expectLikeReference(in);
  }
}

} // namespace
} // namespace qz

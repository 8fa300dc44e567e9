// What every plan of every strategy keeps, as sentences naming each fault:
// the engine tests and the plan fuzz target fail on any. Every bar can be
// cut on the saw as recorded; the figures of a code's quality are what its
// own records add up to, and its bounds stay below them, so a quality line
// never claims more than the plan shows. A plan buys only lengths its code
// can buy, each order at the price its length is listed with.
#pragma once

#include "casing.hpp"
#include "engine.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::test {

// rows: those that are not empty.
inline std::vector<std::string> faults(const std::vector<CutRow>& rows, const Settings& settings,
                                       const StockMap& stock, std::string_view priority,
                                       const Plan& plan) {
  std::vector<std::string> found;
  auto fault = [&](const std::string& code, const std::string& what) {
    found.push_back(code + ": " + what);
  };

  std::map<std::pair<std::string, units>, std::int64_t> demand;
  for (const CutRow& r : rows)
    demand[{upperTrimmed(r[0]), static_cast<units>(scale(r[3]))}] +=
        static_cast<std::int64_t>(num(r[4]));
  std::map<std::pair<std::string, units>, std::int64_t> onHand;
  for (const auto& [code, entries] : stock)
    for (const StockEntry& e : entries)
      onHand[{code, e.S}] += e.n;

  struct Figures {
    units used = 0, bought = 0, cost = 0;
  };
  auto listed = [&](const std::string& code, units S) {
    std::vector<Buyable> lengths = buyableOf(settings, code);
    auto at =
        std::find_if(lengths.begin(), lengths.end(), [&](const Buyable& b) { return b.S == S; });
    return at == lengths.end() ? std::nullopt : std::optional<Buyable>(*at);
  };
  std::map<std::string, Figures> codes;
  std::map<std::pair<std::string, units>, std::int64_t> cut, taken;
  std::int64_t bars = 0, pieces = 0;
  const Saw& saw = settings.saw;
  auto terms = [&](const std::optional<units>& field, units value) {
    return saw.on() ? field == value : !field;
  };
  if (!terms(plan.trimFront, saw.trimFront) || !terms(plan.trimEnd, saw.trimEnd) ||
      !terms(plan.grip, saw.grip))
    found.push_back("the plan does not carry the saw's terms as set");
  for (const Pattern& p : plan.patterns) {
    units net = 0;
    std::int64_t n = 0;
    for (const Part& part : p.parts) {
      net += part.L * part.n;
      n += part.n;
      cut[{p.code, part.L}] += part.n * p.count;
    }
    if (p.net != net || p.kerf != plan.K * n || p.net + p.kerf + saw.trims() + p.rem != p.S ||
        p.rem < 0 || !terms(p.trims, saw.trims()))
      fault(p.code, "a pattern's net, kerf, trims and remnant do not add up to its bar");
    if (units behind = p.rem + saw.trimEnd; behind != 0 && behind < saw.grip)
      fault(p.code, "a bar leaves less than the grip behind its last piece");
    bars += p.count;
    pieces += n * p.count;
    codes[p.code].used += p.count * p.S;
    if (p.source == "purchase") {
      codes[p.code].bought += p.count * p.S;
      if (!listed(p.code, p.S))
        fault(p.code, "buys a length its code does not list");
    } else {
      taken[{p.code, p.S}] += p.count;
    }
  }
  if (cut != demand)
    found.push_back("the pieces cut are not the pieces asked for");
  for (const auto& [key, n] : taken)
    if (n > onHand[key])
      fault(key.first, "takes more bars of " + std::to_string(key.second) + " than are on hand");
  std::int64_t orderBars = 0;
  for (const Order& o : plan.orders) {
    orderBars += o.bars;
    if (o.inventory + o.purchase != o.bars ||
        o.net + o.cut + o.trims.value_or(0) + o.rem != o.bars * o.S ||
        !terms(o.trims, o.bars * saw.trims()))
      fault(o.code, "an order row does not add up");
    std::optional<Buyable> bought = o.purchase > 0 ? listed(o.code, o.S) : std::nullopt;
    std::optional<units> price = bought ? bought->price : std::nullopt;
    if (o.price != price)
      fault(o.code, "an order's price is not that of the bars it buys");
    codes[o.code].cost += o.purchase * o.price.value_or(o.S);
  }
  if (plan.totalBars != bars || orderBars != bars || plan.totalPieces != pieces)
    found.push_back("the totals are not the records' sums");

  if (plan.quality.size() != codes.size())
    found.push_back("not one quality record per code");
  for (const Quality& q : plan.quality) {
    const Figures& f = codes[q.code];
    if (q.used != f.used || q.bought != f.bought)
      fault(q.code, "the quality's used or bought is not its records'");
    if (q.bound > q.used || q.boughtBound > q.bought)
      fault(q.code, "a bound above the plan's own figure");
    bool costed = !settings.buy.empty();
    if (q.cost.has_value() != costed || q.costBound.has_value() != costed)
      fault(q.code, "a cost shown without buyable lengths listed, or none with them");
    if (costed && (q.cost != f.cost || q.costBound > q.cost))
      fault(q.code, "the quality's cost is not its orders', or its bound is above it");
    bool purchaseMet = costed ? q.cost == q.costBound : q.bought == q.boughtBound;
    bool met = q.used == q.bound && (priority != "stock" || purchaseMet);
    if (q.proven && !met)
      fault(q.code, "proven, yet its bounds are not met");
  }
  return found;
}

} // namespace qz::test

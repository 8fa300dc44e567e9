// The buy rule: buyable length rows become the lengths each code can buy,
// with a price per bar where the rows carry one.
#include "blanks.hpp"
#include "casing.hpp"
#include "engine.hpp"

#include <algorithm>
#include <unordered_map>

namespace qz {

namespace {

struct Entry {
  std::string code;
  Buyable buyable;
};

// A row as a length and price, or the text it fails with.
Result<Entry> entryOf(units K, const BuyRow& row) {
  std::string_view length = trim(row[1]), price = trim(row[2]), per = trim(row[3]);
  double S = scale(length);
  if (!safe(S) || S <= static_cast<double>(K))
    return Result<Entry>::fail(136);
  Entry e{upperTrimmed(row[0]), {static_cast<units>(S), std::nullopt}};
  if (price.empty())
    return per.empty() ? Result<Entry>{e, {}} : Result<Entry>::fail(136);
  double P = scale(price);
  if (!safe(P) || P < 0 || (per != "bar" && per != "m"))
    return Result<Entry>::fail(136);
  units each = per == "bar" ? static_cast<units>(P) : barPrice(static_cast<units>(P), e.buyable.S);
  if (!safe(static_cast<double>(each)))
    return Result<Entry>::fail(136);
  e.buyable.price = each;
  return {e, {}};
}

} // namespace

units barPrice(units perMetre, units S) {
  // Thousandths per metre times thousandths of a millimetre: a metre is a
  // million of the latter.
  constexpr __int128 metre = 1'000'000;
  __int128 p = static_cast<__int128>(perMetre) * S;
  return static_cast<units>((2 * p + metre) / (2 * metre));
}

Result<BuyMap> buySetting(units K, const std::vector<BuyRow>& rows) {
  BuyMap map;
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const BuyRow& row = rows[r];
    if (std::all_of(row.begin(), row.end(), [](const std::string& f) { return trim(f).empty(); }))
      continue;
    std::string number = std::to_string(r + 1);
    Result<Entry> e = entryOf(K, row);
    if (!e.ok())
      return Result<BuyMap>::fail(e.failure.text, number);
    auto [at, fresh] = index.try_emplace(e.value->code, map.size());
    if (fresh)
      map.emplace_back(e.value->code, std::vector<Buyable>{});
    std::vector<Buyable>& lengths = map[at->second].second;
    const Buyable& b = e.value->buyable;
    if (std::any_of(lengths.begin(), lengths.end(), [&](const Buyable& o) { return o.S == b.S; }))
      return Result<BuyMap>::fail(136, number);
    if (!lengths.empty() && lengths.front().price.has_value() != b.price.has_value())
      return Result<BuyMap>::fail(137, number);
    lengths.push_back(b);
  }
  return {std::move(map), {}};
}

std::vector<Buyable> buyableOf(const Settings& settings, const std::string& code) {
  const std::vector<Buyable>* every = nullptr;
  for (const auto& [c, lengths] : settings.buy) {
    if (c == code)
      return lengths;
    if (c.empty())
      every = &lengths;
  }
  return every ? *every : std::vector<Buyable>{{settings.S, std::nullopt}};
}

} // namespace qz

#include "reading.hpp"

#include "casing.hpp"
#include "stockcopy.hpp"
#include "text.hpp"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace qz {

namespace {

std::string_view field(const CutRow& row, std::size_t i) {
  return i < row.size() ? std::string_view(row[i]) : std::string_view();
}

// The bars a code's pieces may be cut from: the default stock length and
// the lengths with bars on hand. A piece fits one with room for it and the
// grip's band, or one whose room it fills exactly.
class Usable {
public:
  Usable(const std::vector<StockEntry>& entries, const Settings& settings)
      : saw(settings.saw), longest(settings.saw.room(settings.S)) {
    rooms.insert(longest);
    for (const StockEntry& e : entries)
      if (e.n > 0) {
        longest = std::max(longest, saw.room(e.S));
        rooms.insert(saw.room(e.S));
      }
  }
  bool takes(units cost) const {
    return cost <= longest - saw.band() || (cost <= longest && rooms.count(cost) > 0);
  }

private:
  Saw saw;
  units longest;
  std::unordered_set<units> rooms;
};

struct CodeState {
  Usable usable;
  std::unordered_map<std::string, std::size_t> items; // merge key -> item index
};

void appendField(std::string& key, std::string_view text) {
  auto size = static_cast<std::uint32_t>(text.size());
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(text);
}

std::string refusal(const std::string& code, const std::string& poz, const CutRow& row) {
  std::string detail = code;
  for (std::string_view part : {std::string_view(poz), field(row, 2), field(row, 3), field(row, 4)})
    detail.append(" / ").append(part);
  return detail;
}

bool angleText(std::string_view a) { return a == "45" || a == "90"; }

bool before(const Item& a, const Item& b) {
  if (a.L != b.L)
    return a.L > b.L;
  if (int c = text::collate(a.poz, b.poz); c != 0)
    return c < 0;
  return text::collate(a.part, b.part) < 0;
}

// Longest first. Sorting the places rather than the items moves the texts of
// each item once, not at every step of the sort.
void sortItems(std::vector<Item>& items) {
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return before(items[a], items[b]); });
  std::vector<Item> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order)
    sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

} // namespace

Result<Reading> readRows(const std::vector<const CutRow*>& rows, const Settings& settings,
                         const StockIndex& stockIndex) {
  Reading reading;
  std::unordered_map<std::string, std::size_t> codeIndex;
  std::vector<CodeState> states;
  std::string key;
  for (const CutRow* row : rows) {
    std::string code = upperTrimmed(field(*row, 0));
    std::string poz = upperTrimmed(field(*row, 1));
    std::string_view left = row->size() > 5 ? field(*row, 5) : "90";
    std::string_view right = row->size() > 6 ? field(*row, 6) : left;
    double L = scale(field(*row, 3)), N = num(field(*row, 4));

    auto [at, fresh] = codeIndex.try_emplace(code, reading.codes.size());
    if (fresh) {
      reading.codes.push_back({code, {}});
      states.push_back({Usable(stockIndex.entries(code), settings), {}});
    }
    CodeState& state = states[at->second];
    if (!angleText(left) || !angleText(right) || code.empty() || poz.empty() || !safe(L) ||
        L <= 0 || !safe(N) || N <= 0 || !state.usable.takes(static_cast<units>(L) + settings.K))
      return Result<Reading>::fail(46, refusal(code, poz, *row));
    reading.pieces += static_cast<std::int64_t>(N);
    if (reading.pieces > pieceLimit)
      return Result<Reading>::fail(47);

    key.clear();
    for (std::string_view part : {std::string_view(poz), field(*row, 2), left, right})
      appendField(key, part);
    key.append(std::to_string(static_cast<units>(L)));
    std::vector<Item>& items = reading.codes[at->second].items;
    auto [item, created] = state.items.try_emplace(key, items.size());
    if (created)
      items.push_back({poz, std::string(field(*row, 2)), static_cast<units>(L), std::string(left),
                       std::string(right), 0});
    items[item->second].n += static_cast<std::int64_t>(N);
  }
  for (CodeItems& code : reading.codes)
    sortItems(code.items);
  return {std::move(reading), {}};
}

} // namespace qz

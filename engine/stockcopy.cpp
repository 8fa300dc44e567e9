#include "stockcopy.hpp"

#include "clamped.hpp"

#include <algorithm>
#include <limits>

namespace qz {

StockIndex::StockIndex(const StockMap& stockMap) {
  for (const auto& [code, entries] : stockMap) {
    std::vector<StockEntry>& filed = byCode[code];
    filed.insert(filed.end(), entries.begin(), entries.end());
  }
}

const std::vector<StockEntry>& StockIndex::entries(const std::string& code) const {
  static const std::vector<StockEntry> none;
  auto at = byCode.find(code);
  return at == byCode.end() ? none : at->second;
}

StockCopy::StockCopy(const std::vector<StockEntry>& entries, Strategy strategy, const Saw& saw)
    : strategy(strategy), saw(saw) {
  std::vector<StockEntry> sorted = entries;
  std::sort(sorted.begin(), sorted.end(), [strategy](const StockEntry& a, const StockEntry& b) {
    return strategy == Strategy::longest ? a.S > b.S : a.S < b.S;
  });
  for (const StockEntry& e : sorted) {
    if (lengths.empty() || lengths.back() != e.S) {
      lengths.push_back(e.S);
      rooms.push_back(saw.room(e.S));
      left.push_back(0);
    }
    left.back() = plus(left.back(), std::max<std::int64_t>(e.n, 0));
  }
  for (std::size_t g = 0; g < lengths.size(); ++g)
    skip.push_back(g + 1);
}

namespace {

std::vector<StockEntry> boundless(const std::vector<Buyable>& lengths) {
  std::vector<StockEntry> entries;
  for (const Buyable& b : lengths)
    entries.push_back({b.S, std::numeric_limits<std::int64_t>::max()});
  return entries;
}

} // namespace

StockCopy::StockCopy(const std::vector<Buyable>& buyable, Strategy strategy, const Saw& saw)
    : StockCopy(boundless(buyable), strategy, saw) {
  for (units S : lengths)
    prices.push_back(std::find_if(buyable.begin(), buyable.end(), [S](const Buyable& b) {
                       return b.S == S;
                     })->price);
}

std::vector<Origin> StockCopy::origins(bool bought) const {
  std::vector<Origin> all;
  for (std::size_t g = 0; g < lengths.size(); ++g)
    all.push_back({lengths[g], bought, g < prices.size() ? prices[g] : std::nullopt});
  return all;
}

int StockCopy::take(units cost) {
  std::size_t g = choose(cost);
  if (g == lengths.size())
    return -1;
  --left[g];
  return static_cast<int>(g);
}

// Rooms stand in the order of their lengths, so a bar that takes a cost is
// found as a long enough one is: one that the cost fills exactly, or one
// with room for the cost and the grip's band.
std::size_t StockCopy::choose(units cost) {
  const std::size_t none = lengths.size();
  const units band = saw.band();
  if (strategy == Strategy::longest) {
    for (std::size_t g = next(0); g < none && rooms[g] >= cost; g = next(g + 1))
      if (saw.takes(rooms[g], cost))
        return g;
    return none;
  }
  if (strategy == Strategy::shortest) {
    std::size_t g = next(lower(rooms, cost));
    return g < none && rooms[g] != cost && band > 0 ? next(lower(rooms, cost + band)) : g;
  }
  // Between two multiples of the cost the remainder grows with the room, so
  // only the shortest room from each multiple on can leave the least. The
  // grip's band breaks that order, and its few lengths are each weighed.
  std::size_t best = none;
  for (std::size_t g = next(lower(rooms, cost)); g < none;) {
    units room = rooms[g];
    bool takes = saw.takes(room, cost);
    if (takes && (best == none || room % cost < rooms[best] % cost))
      best = g;
    if (takes && room % cost == 0)
      break;
    g = band > 0 ? next(g + 1) : next(lower(rooms, (room / cost + 1) * cost));
  }
  return best;
}

std::size_t StockCopy::next(std::size_t g) {
  std::size_t end = g;
  while (end < left.size() && left[end] == 0)
    end = skip[end];
  for (std::size_t after; g < end; g = after) {
    after = skip[g];
    skip[g] = end;
  }
  return end;
}

} // namespace qz

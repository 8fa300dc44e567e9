// Bars of one origin and layout become one pattern record; bars of one
// stock length are summed in one order record.
#include "clamped.hpp"
#include "packing.hpp"

#include <unordered_map>

namespace qz {

namespace {

Pattern newPattern(const CodeItems& code, const Origin& origin, const std::vector<Layout>& path,
                   units rem, units K) {
  Pattern p{code.code, origin.S, origin.bought ? "purchase" : "inventory", 0, rem, {}, 0, 0, {}};
  std::int64_t pieces = 0;
  for (const Layout& step : path) {
    const Item& item = code.items[static_cast<std::size_t>(step.item)];
    p.parts.push_back({item.poz, item.part, item.L, item.angle, item.right, step.count});
    p.net += item.L * step.count;
    pieces += step.count;
  }
  p.kerf = K * pieces;
  return p;
}

} // namespace

void carrySaw(Plan& plan, const Saw& saw) {
  if (saw.on()) {
    plan.trimFront = saw.trimFront;
    plan.trimEnd = saw.trimEnd;
    plan.grip = saw.grip;
  }
}

std::optional<Failure> group(const CodeItems& code, const Workspace& work,
                             const std::vector<Origin>& origins, const Settings& settings,
                             Plan& plan) {
  const Saw& saw = settings.saw;
  const std::optional<units> trims = saw.on() ? std::optional<units>(saw.trims()) : std::nullopt;
  std::vector<Pattern> patterns;
  std::vector<std::vector<Layout>> paths;
  std::vector<Order> orders;
  std::unordered_map<std::uint64_t, std::size_t> patternOf;
  std::vector<int> orderOf(origins.size(), -1);
  // Stock and bought bars of one length share their order record.
  std::unordered_map<units, std::size_t> orderByLength;
  for (const Bar& bar : work.bars) {
    const Origin& origin = origins[static_cast<std::size_t>(bar.origin)];
    std::uint64_t key =
        static_cast<std::uint64_t>(bar.origin) << 32 | static_cast<std::uint32_t>(bar.layout);
    auto [at, fresh] = patternOf.try_emplace(key, patterns.size());
    // The remnant is what the room left, and what the grip held beyond it.
    units rem = bar.rem + saw.held();
    if (fresh) {
      paths.push_back(work.layouts.path(bar.layout));
      patterns.push_back(newPattern(code, origin, paths.back(), rem, settings.K));
      patterns.back().trims = trims;
    }
    Pattern& p = patterns[at->second];
    ++p.count;
    if (bar.rem < 0 || !saw.takes(saw.room(origin.S), saw.room(origin.S) - bar.rem) ||
        p.net + p.kerf + saw.trims() + p.rem != origin.S)
      return Failure{49, {}};

    int& o = orderOf[static_cast<std::size_t>(bar.origin)];
    if (o < 0) {
      auto [length, first] = orderByLength.try_emplace(origin.S, orders.size());
      if (first)
        orders.push_back({code.code, origin.S, 0, 0, 0, 0, 0, 0,
                          trims ? std::optional<units>(0) : std::nullopt});
      o = static_cast<int>(length->second);
    }
    Order& order = orders[static_cast<std::size_t>(o)];
    ++order.bars;
    ++(origin.bought ? order.purchase : order.inventory);
    if (origin.bought && origin.price)
      order.price = origin.price;
    order.net = plus(order.net, p.net);
    order.cut = plus(order.cut, p.kerf);
    order.rem = plus(order.rem, rem);
    if (order.trims)
      order.trims = plus(*order.trims, saw.trims());
  }
  std::vector<std::int64_t> placed(code.items.size(), 0);
  for (std::size_t k = 0; k < patterns.size(); ++k)
    for (const Layout& step : paths[k])
      placed[static_cast<std::size_t>(step.item)] += step.count * patterns[k].count;
  for (std::size_t i = 0; i < code.items.size(); ++i)
    if (placed[i] != code.items[i].n)
      return Failure{50, {}};
  plan.patterns.insert(plan.patterns.end(), std::make_move_iterator(patterns.begin()),
                       std::make_move_iterator(patterns.end()));
  plan.orders.insert(plan.orders.end(), orders.begin(), orders.end());
  return std::nullopt;
}

} // namespace qz

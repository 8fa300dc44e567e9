#include "master.hpp"

#include "clamped.hpp"

#include <algorithm>

namespace qz::solver {

Master::Master(const Problem& p, Goal goal) : problem(p) {
  for (std::size_t i = 0; i < p.cost.size(); ++i) {
    rowOfCost.push_back(p.demand[i] > 0 ? static_cast<int>(rhs.size()) : -1);
    if (p.demand[i] > 0) {
      rhs.push_back(static_cast<double>(p.demand[i]));
      atMost.push_back(false);
    }
    pieces = plus(pieces, p.demand[i]);
  }
  // A packing cuts at least one piece from every bar, so no more bars than
  // pieces are ever had.
  auto capped = [&](std::int64_t bars) { return std::min(bars, pieces); };
  std::vector<std::vector<std::pair<std::int64_t, units>>> had(p.stock.size());
  for (std::size_t j = 0; j < p.stock.size(); ++j) {
    const Stock& s = p.stock[j];
    if (goal == Goal::material)
      had[j].push_back({capped(s.limit()), s.S});
    else {
      if (s.buyable)
        had[j].push_back({pieces, s.cost()});
      if (s.onHand > 0)
        had[j].push_back({capped(s.onHand), 0});
    }
    for (const auto& [limit, cost] : had[j])
      scale = std::max(scale, static_cast<double>(cost));
  }
  // A limit binds below the pieces, and always on bars that cost nothing.
  tiers.resize(p.stock.size());
  for (std::size_t j = 0; j < p.stock.size(); ++j)
    for (const auto& [limit, cost] : had[j]) {
      Tier t{limit, static_cast<double>(cost) / scale, -1};
      if (limit < pieces || cost == 0) {
        t.row = static_cast<int>(rhs.size());
        rhs.push_back(static_cast<double>(limit));
        atMost.push_back(true);
      }
      tiers[j].push_back(t);
    }
  for (std::size_t j = 0; j < p.stock.size(); ++j)
    if (std::any_of(tiers[j].begin(), tiers[j].end(), [](const Tier& t) { return t.limit > 0; })) {
      usable.push_back(j);
      capacities.push_back(p.room(p.stock[j]));
    }
  if (p.band() > 0)
    for (std::size_t j : usable)
      capacities.push_back(std::max<units>(p.room(p.stock[j]) - p.band(), 0));
  for (const Stock& s : p.stock) {
    rowOfLeast.push_back(s.least > 0 ? static_cast<int>(rhs.size()) : -1);
    if (s.least > 0) {
      rhs.push_back(static_cast<double>(s.least));
      atMost.push_back(false);
    }
  }
}

const std::vector<Lp::Entry>& Master::entries(const Cut& cut, const Tier& tier) {
  std::vector<Lp::Entry>& e = buffer_;
  e.clear();
  for (std::size_t i = 0; i < cut.count.size(); ++i)
    if (cut.count[i] > 0 && rowOfCost[i] >= 0)
      e.push_back({rowOfCost[i], static_cast<double>(std::min(cut.count[i], problem.demand[i]))});
  if (tier.row >= 0)
    e.push_back({tier.row, 1.0});
  if (int row = rowOfLeast[static_cast<std::size_t>(cut.length)]; row >= 0)
    e.push_back({row, 1.0});
  return e;
}

int Master::addColumns(Lp& lp, const Cut& cut) {
  int first = -1;
  for (const Tier& t : tiers[static_cast<std::size_t>(cut.length)]) {
    int column = lp.addColumn(t.cost, entries(cut, t));
    if (first < 0)
      first = column;
  }
  return first;
}

} // namespace qz::solver

#include "problem.hpp"

#include "clamped.hpp"

#include <algorithm>

namespace qz::solver {

namespace {

std::size_t hashOf(const Cut& cut) {
  std::size_t h = std::hash<int>{}(cut.length);
  for (std::size_t i = 0; i < cut.count.size(); ++i)
    if (cut.count[i] != 0)
      h = (h ^ (i * 0x9e3779b97f4a7c15ULL + static_cast<std::size_t>(cut.count[i]))) *
          0x100000001b3ULL;
  return h;
}

} // namespace

PoolIndex::PoolIndex(std::vector<Cut>& pool) : pool_(pool) {
  for (const Cut& cut : pool)
    hash_.push_back(hashOf(cut));
}

std::size_t PoolIndex::find(const Cut& cut) const {
  std::size_t h = hashOf(cut);
  for (std::size_t k = 0; k < hash_.size(); ++k)
    if (hash_[k] == h && pool_[k] == cut)
      return k;
  return pool_.size();
}

std::size_t PoolIndex::add(Cut cut) {
  std::size_t k = find(cut);
  if (k == pool_.size()) {
    hash_.push_back(hashOf(cut));
    pool_.push_back(std::move(cut));
  }
  return k;
}

void merge(Solution& into, const Solution& more) {
  for (const Use& u : more) {
    auto same =
        std::find_if(into.begin(), into.end(), [&](const Use& v) { return v.cut == u.cut; });
    if (same != into.end())
      same->bars += u.bars;
    else
      into.push_back(u);
  }
}

units load(const Problem& problem, const Cut& cut) {
  units sum = 0;
  // A cut of a code of many lengths holds few of them; in wasm each
  // checked product is a call.
  for (std::size_t i = 0; i < cut.count.size(); ++i)
    if (cut.count[i] != 0)
      sum = plus(sum, times(cut.count[i], problem.cost[i]));
  return sum;
}

Rank totals(const Problem& problem, const Solution& solution) {
  Rank r;
  std::vector<std::int64_t> bars(problem.stock.size(), 0);
  for (const Use& u : solution) {
    const Stock& s = problem.stock[static_cast<std::size_t>(u.cut.length)];
    r.material = plus(r.material, times(u.bars, s.S));
    bars[static_cast<std::size_t>(u.cut.length)] += u.bars;
    r.bars += u.bars;
    ++r.cuts;
  }
  for (std::size_t j = 0; j < bars.size(); ++j)
    if (problem.stock[j].buyable && bars[j] > problem.stock[j].onHand) {
      r.bought = plus(r.bought, times(bars[j] - problem.stock[j].onHand, problem.stock[j].S));
      r.cost = plus(r.cost, times(bars[j] - problem.stock[j].onHand, problem.stock[j].cost()));
    }
  return r;
}

Rank rank(const Problem& problem, const Solution& solution) {
  Rank r = totals(problem, solution);
  for (const Use& u : solution) {
    if (units rem = problem.offcutOf(u.cut.length, load(problem, u.cut)); rem < problem.offcut)
      r.scrap = plus(r.scrap, times(u.bars, rem));
  }
  return r;
}

bool purchaseFirst(const Rank& a, const Rank& b) {
  if (a.cost != b.cost)
    return a.cost < b.cost;
  return Rank{a.material, 0, a.bars, a.cuts, a.scrap} <
         Rank{b.material, 0, b.bars, b.cuts, b.scrap};
}

bool tractable(const Problem& problem) { return !problem.stock.empty(); }

bool valid(const Problem& problem, const Solution& solution) {
  std::vector<std::int64_t> cut(problem.cost.size(), 0), bars(problem.stock.size(), 0);
  for (const Use& u : solution) {
    if (u.bars <= 0 || u.cut.length < 0 ||
        static_cast<std::size_t>(u.cut.length) >= problem.stock.size() ||
        u.cut.count.size() != problem.cost.size() || load(problem, u.cut) <= 0 ||
        !problem.takes(u.cut.length, load(problem, u.cut)))
      return false;
    bars[static_cast<std::size_t>(u.cut.length)] += u.bars;
    for (std::size_t i = 0; i < cut.size(); ++i)
      cut[i] += u.cut.count[i] * u.bars;
  }
  for (std::size_t j = 0; j < bars.size(); ++j)
    if (bars[j] > problem.stock[j].limit())
      return false;
  return cut == problem.demand;
}

} // namespace qz::solver

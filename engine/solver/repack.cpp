#include "repack.hpp"

#include "exact.hpp"

#include <algorithm>
#include <numeric>

namespace qz::solver {

namespace {

// Bars with remnant re-cut together with each other bar in turn.
constexpr std::size_t wasteful = 2;
// Pieces of one re-cut beyond which it is skipped: the exhaustive search of
// more than a couple of dozen pieces seldom finishes.
constexpr std::int64_t mostPieces = 24;
// Steps of one re-cut: most finish or fail within far fewer.
constexpr std::int64_t recutSteps = 200'000;

units remnant(const Problem& problem, const Cut& cut) {
  return problem.stock[static_cast<std::size_t>(cut.length)].S - load(problem, cut);
}

// The bars of a solution one by one, those with the most remnant first.
std::vector<Cut> barsOf(const Problem& problem, const Solution& solution) {
  std::vector<Cut> bars;
  for (const Use& u : solution)
    for (std::int64_t b = 0; b < u.bars; ++b)
      bars.push_back(u.cut);
  std::stable_sort(bars.begin(), bars.end(), [&](const Cut& a, const Cut& b) {
    return remnant(problem, a) > remnant(problem, b);
  });
  return bars;
}

Solution solutionOf(const std::vector<Cut>& bars) {
  Solution s;
  for (const Cut& c : bars) {
    auto same = std::find_if(s.begin(), s.end(), [&](const Use& u) { return u.cut == c; });
    if (same != s.end())
      ++same->bars;
    else
      s.push_back({c, 1});
  }
  return s;
}

// The pieces of the chosen bars as a problem: their lengths once more, and
// every bar on hand that the rest of the packing leaves.
Problem recut(const Problem& problem, const std::vector<Cut>& bars,
              const std::vector<std::size_t>& chosen) {
  Problem p = problem;
  std::fill(p.demand.begin(), p.demand.end(), 0);
  std::vector<std::int64_t> kept(p.stock.size(), 0);
  for (const Cut& c : bars)
    ++kept[static_cast<std::size_t>(c.length)];
  for (std::size_t k : chosen) {
    --kept[static_cast<std::size_t>(bars[k].length)];
    for (std::size_t i = 0; i < p.demand.size(); ++i)
      p.demand[i] += bars[k].count[i];
  }
  for (std::size_t j = 0; j < p.stock.size(); ++j)
    p.stock[j].onHand = std::max<std::int64_t>(problem.stock[j].onHand - kept[j], 0);
  return p;
}

} // namespace

void repack(const Problem& problem, units bound, Solution& best, Steps& steps) {
  std::vector<Cut> bars = barsOf(problem, best);
  units material = rank(problem, best).material;
  bool better = true;
  while (better && material > bound && !steps.spent()) {
    better = false;
    std::size_t worst = 0;
    while (worst < std::min(wasteful, bars.size()) && remnant(problem, bars[worst]) > 0)
      ++worst;
    for (std::size_t k = worst; k < bars.size() && !better && !steps.spent(); ++k) {
      std::vector<std::size_t> chosen(worst);
      std::iota(chosen.begin(), chosen.end(), std::size_t{0});
      chosen.push_back(k);
      Problem part = recut(problem, bars, chosen);
      if (std::accumulate(part.demand.begin(), part.demand.end(), std::int64_t{0}) > mostPieces)
        continue;
      units freed = 0;
      for (std::size_t c : chosen)
        freed += problem.stock[static_cast<std::size_t>(bars[c].length)].S;
      Steps share(recutSteps);
      Exhaustion e = exhaust(part, freed, share);
      steps.spend(share.done());
      if (!e.found)
        continue;
      std::vector<Cut> next;
      for (std::size_t c = 0; c < bars.size(); ++c)
        if (std::find(chosen.begin(), chosen.end(), c) == chosen.end())
          next.push_back(bars[c]);
      for (const Use& u : *e.found)
        for (std::int64_t b = 0; b < u.bars; ++b)
          next.push_back(u.cut);
      Solution s = solutionOf(next);
      if (!valid(problem, s))
        continue;
      best = std::move(s);
      material = rank(problem, best).material;
      bars = barsOf(problem, best);
      better = true;
    }
  }
}

} // namespace qz::solver

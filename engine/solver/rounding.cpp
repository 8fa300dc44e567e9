#include "rounding.hpp"

#include "bound.hpp"
#include "repack.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <tuple>

namespace qz::solver {

namespace {

// An LP value this close below a whole number counts as that number: the
// simplex method leaves values off by rounding noise of about 1e-12.
constexpr double wholeTolerance = 1e-6;

} // namespace

Cut trim(const Cut& cut, const std::vector<std::int64_t>& wanted) {
  Cut t = cut;
  for (std::size_t i = 0; i < t.count.size(); ++i)
    t.count[i] = std::min(t.count[i], wanted[i]);
  return t;
}

std::int64_t take(Problem& problem, const Cut& cut, std::int64_t bars, Solution& solution) {
  Stock& stock = problem.stock[static_cast<std::size_t>(cut.length)];
  std::int64_t added = 0;
  while (bars > 0 && (stock.buyable || stock.onHand > 0)) {
    Cut t = trim(cut, problem.demand);
    std::int64_t batch = bars;
    bool empty = true;
    for (std::size_t i = 0; i < t.count.size(); ++i)
      if (t.count[i] > 0) {
        batch = std::min(batch, problem.demand[i] / t.count[i]);
        empty = false;
      }
    if (empty)
      break;
    if (!stock.buyable)
      batch = std::min(batch, stock.onHand);
    stock.onHand = std::max<std::int64_t>(stock.onHand - batch, 0);
    for (std::size_t i = 0; i < t.count.size(); ++i)
      problem.demand[i] -= t.count[i] * batch;
    auto same =
        std::find_if(solution.begin(), solution.end(), [&](const Use& u) { return u.cut == t; });
    if (same != solution.end())
      same->bars += batch;
    else
      solution.push_back({std::move(t), batch});
    bars -= batch;
    added += batch;
  }
  return added;
}

void roundDown(Problem& problem, const std::vector<Cut>& pool, const std::vector<double>& x,
               Solution& solution) {
  std::vector<std::size_t> order(pool.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return x[a] > x[b]; });
  for (std::size_t k : order) {
    double whole = std::floor(x[k] + wholeTolerance);
    if (whole >= 1)
      take(problem, pool[k], static_cast<std::int64_t>(whole), solution);
  }
}

std::optional<Solution> bestFit(const Problem& problem) {
  std::vector<Cut> bars;
  std::vector<units> room;
  std::vector<std::int64_t> used(problem.stock.size(), 0);
  std::multimap<units, std::size_t> open; // bars by room left
  for (std::size_t i = 0; i < problem.cost.size(); ++i)
    for (std::int64_t n = 0; n < problem.demand[i]; ++n) {
      units c = problem.cost[i];
      std::size_t b = bars.size();
      if (auto at = open.lower_bound(c); at != open.end()) {
        b = at->second;
        open.erase(at);
      } else {
        std::optional<std::size_t> longest;
        for (std::size_t k = problem.stock.size(); k-- > 0 && !longest;)
          if (problem.room(problem.stock[k]) >= c && used[k] < problem.stock[k].limit())
            longest = k;
        if (!longest)
          return std::nullopt;
        std::size_t j = *longest;
        ++used[j];
        bars.push_back({static_cast<int>(j), std::vector<std::int64_t>(problem.cost.size(), 0)});
        room.push_back(problem.room(problem.stock[j]));
      }
      ++bars[b].count[i];
      room[b] -= c;
      open.emplace(room[b], b);
    }
  for (std::size_t b = 0; b < bars.size(); ++b) {
    auto& j = bars[b].length;
    units load = problem.room(j) - room[b];
    for (std::size_t k = 0; k < static_cast<std::size_t>(j); ++k)
      if (problem.room(problem.stock[k]) >= load && used[k] < problem.stock[k].limit()) {
        --used[static_cast<std::size_t>(j)];
        ++used[k];
        j = static_cast<int>(k);
        break;
      }
  }
  // Bars cut alike side by side, one use each.
  std::sort(bars.begin(), bars.end(), [](const Cut& a, const Cut& b) {
    return std::tie(a.length, a.count) < std::tie(b.length, b.count);
  });
  Solution s;
  for (Cut& c : bars)
    if (!s.empty() && s.back().cut == c)
      ++s.back().bars;
    else
      s.push_back({std::move(c), 1});
  return s;
}

std::optional<Solution> rounded(const Problem& problem, const std::vector<Cut>& pool,
                                const std::vector<double>& x, std::int64_t recutSteps,
                                Steps& steps) {
  Problem rest = problem;
  Solution s;
  roundDown(rest, pool, x, s);
  std::optional<Solution> more = bestFit(rest);
  if (!more)
    return std::nullopt;
  if (recutSteps > 0)
    steps.within(recutSteps, [&](Steps& share) {
      repack(rest, costBound(rest), *more, share);
      return 0;
    });
  merge(s, *more);
  return s;
}

} // namespace qz::solver

#include "rounding.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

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

} // namespace qz::solver

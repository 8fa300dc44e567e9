#include "residue.hpp"

#include "bound.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

namespace qz::solver {

namespace {

// Odd pieces the grouping takes: the groupings of a few dozen are tried
// within the budget; of more, rarely.
constexpr std::int64_t oddLimit = 24;
// Steps of g a bar may span: the table of fills costs the other pieces
// times this over 64 words.
constexpr units gridLimit = 1 << 20;

using Bits = std::vector<std::uint64_t>;

// bits |= bits << shift, within the table's words.
void orShifted(Bits& bits, std::size_t shift) {
  std::size_t words = shift / 64, offset = shift % 64;
  for (std::size_t w = bits.size(); w-- > words;) {
    std::uint64_t moved = bits[w - words] << offset;
    if (offset != 0 && w > words)
      moved |= bits[w - words - 1] >> (64 - offset);
    bits[w] |= moved;
  }
}

// For every remnant, the most of it the other pieces fill, each no more
// often than wanted: by the sums they reach in steps of g.
std::vector<units> fills(const Problem& problem, const std::vector<bool>& odd, units S, units g,
                         Steps& steps) {
  auto top = static_cast<std::size_t>(S / g);
  Bits reached(top / 64 + 1, 0);
  reached[0] = 1;
  for (std::size_t i = 0; i < problem.cost.size(); ++i) {
    if (odd[i])
      continue;
    auto step = static_cast<std::size_t>(problem.cost[i] / g);
    std::int64_t n =
        std::min<std::int64_t>(problem.demand[i], static_cast<std::int64_t>(top / step));
    // Bundles of 1, 2, 4, ... pieces make every count up to n.
    for (std::int64_t k = 1; n > 0; k *= 2) {
      std::int64_t take = std::min(k, n);
      n -= take;
      orShifted(reached, step * static_cast<std::size_t>(take));
      steps.spend(static_cast<std::int64_t>(reached.size()));
    }
  }
  std::vector<units> most(top + 1, 0);
  for (std::size_t t = 0, last = 0; t <= top; ++t) {
    if (reached[t / 64] >> (t % 64) & 1)
      last = t;
    most[t] = static_cast<units>(last) * g;
  }
  return most;
}

// The groupings of the odd pieces into bars, each bar's remnant what the
// other pieces leave unfilled beside its group.
class Grouping {
public:
  Grouping(std::vector<units> cost, std::vector<std::int64_t> left, std::vector<units> fill,
           units S, units g, Steps& steps)
      : cost_(std::move(cost)), left_(std::move(left)), fill_(std::move(fill)), S_(S), g_(g),
        steps_(steps) {}

  // Whether the odd pieces left group into at most bars bars whose
  // remnants sum to spare at most; true too once the steps run out, as
  // nothing is shown then.
  bool fits(units spare, std::int64_t bars) {
    auto first = std::find_if(left_.begin(), left_.end(), [](std::int64_t n) { return n > 0; });
    if (first == left_.end())
      return true;
    if (bars == 0)
      return false;
    // The bar of the first piece left: each grouping is met once.
    auto f = static_cast<std::size_t>(first - left_.begin());
    --left_[f];
    bool found = grow(f, cost_[f], spare, bars);
    ++left_[f];
    return found;
  }

private:
  // Adds pieces of class i on to the bar holding sum, then closes it.
  bool grow(std::size_t i, units sum, units spare, std::int64_t bars) {
    if (!steps_.spend(1))
      return true;
    if (i == cost_.size()) {
      units rest = S_ - sum, remnant = rest - fill_[static_cast<std::size_t>(rest / g_)];
      return remnant <= spare && fits(spare - remnant, bars - 1);
    }
    for (std::int64_t n = std::min(left_[i], (S_ - sum) / cost_[i]); n >= 0; --n) {
      left_[i] -= n;
      bool found = grow(i + 1, sum + n * cost_[i], spare, bars);
      left_[i] += n;
      if (found)
        return true;
    }
    return false;
  }

  std::vector<units> cost_;
  std::vector<std::int64_t> left_;
  std::vector<units> fill_;
  units S_, g_;
  Steps& steps_;
};

// The steps that leave some pieces off: the bar's common divisors with the
// pieces, largest first.
std::vector<units> gridsOf(const Problem& problem, units S) {
  std::vector<units> grids;
  for (units c : problem.cost)
    grids.push_back(std::gcd(S, c));
  std::sort(grids.begin(), grids.end(), std::greater<>());
  grids.erase(std::unique(grids.begin(), grids.end()), grids.end());
  return grids;
}

} // namespace

units residueBound(const Problem& problem, units bound, units used, Steps& steps) {
  if (problem.stock.size() != 1 || problem.cost.empty())
    return bound;
  // Bars of length S that hold pieces up to their room: loads in the grip's
  // band count as allowed, which only weakens the bound.
  units S = problem.stock.front().S, room = problem.room(problem.stock.front());
  if (bound % S != 0 || problem.cost.front() > room)
    return bound;
  units pieces = trivialBound(problem);
  for (units g : gridsOf(problem, room)) {
    std::vector<bool> odd;
    std::vector<units> cost;
    std::vector<std::int64_t> left;
    for (std::size_t i = 0; i < problem.cost.size(); ++i) {
      odd.push_back(problem.cost[i] % g != 0);
      if (odd.back()) {
        cost.push_back(problem.cost[i]);
        left.push_back(problem.demand[i]);
      }
    }
    std::int64_t n = std::accumulate(left.begin(), left.end(), std::int64_t{0});
    if (n == 0 || n > oddLimit || room / g > gridLimit)
      continue;
    Grouping grouping(std::move(cost), std::move(left), fills(problem, odd, room, g, steps), room,
                      g, steps);
    units raised = bound;
    while (raised < used && !steps.spent() &&
           !grouping.fits(raised / S * room - pieces, raised / S))
      raised += S;
    if (raised > bound)
      return raised;
  }
  return bound;
}

} // namespace qz::solver

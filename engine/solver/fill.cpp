#include "fill.hpp"

#include "bound.hpp"
#include "clamped.hpp"

#include <algorithm>
#include <numeric>

namespace qz::solver {

namespace {

// Fillings of one bar gathered, and of them the fullest kept to choose
// from: with pieces cut from whole bars a bar has a few dozen full
// fillings among hundreds of pieces, and the first found are as good as
// any; more only multiply the turns that rarely pay.
constexpr std::size_t gathered = 16;
constexpr std::size_t kept = 4;
// The most turns away from the fullest filling in one pass: each more
// multiplies the tries by about the bars; three find the packings of cut
// bars that two miss, and four rarely add one.
constexpr int turnLimit = 3;
// Pieces left from which every kept filling is tried, whatever the turns:
// about seven bars of pieces cut from whole bars. From 20 one more of the
// benchmark's fifteen such jobs stays a bar over; 30 to 45 pack the same
// jobs, the hardest of them fastest at 30.
constexpr std::int64_t tailPieces = 30;

// The fewest pieces a bar holds on average for filling to be tried: with
// three to a bar, as in triplets, a full bar is fixed by two of its pieces,
// filling finds few such packings and the relaxation's dives find them in
// a tenth of the time; pieces cut from whole bars hold four or more.
constexpr std::int64_t piecesPerBar = 4;

struct Filling {
  int length = 0;
  std::vector<std::int64_t> count;
  units remnant = 0;
};

// How equally full fillings of a bar are ordered: those whose shortest
// piece is longest first, which keeps the short pieces to close the last
// bars; or those of the fewest pieces first. Of some 280 jobs of pieces
// cut from 40 to 200 bars, the first order leaves one a bar over within 20
// million steps and the second eight; the two in turn, none. Fillings as
// found, longest pieces first, left about one in six over.
enum class Ties { shortKept, fewest };

struct Filler {
  const Problem& problem;
  Steps& steps;
  Ties ties;
  std::size_t costs;
  std::vector<std::int64_t> left, used;
  std::int64_t piecesLeft;
  units budget;              // remnant the bars still to cut may leave
  std::vector<Filling> bars; // cut so far
  bool cut = false;
  // Of the bar being filled: the pieces' cost from each cost on as it was
  // begun, its counts and the fillings found.
  std::vector<units> rest;
  std::vector<std::int64_t> count;
  std::vector<Filling> found;

  Filler(const Problem& p, units b, Steps& s, Ties t)
      : problem(p), steps(s), ties(t), costs(p.cost.size()), left(p.demand),
        used(p.stock.size(), 0),
        piecesLeft(std::accumulate(left.begin(), left.end(), std::int64_t{0})), budget(b),
        rest(p.cost.size() + 1, 0) {}

  // Every bar cut, or false when none of the fillings tried with at most
  // turns turns away from the fullest cuts the rest within the budget.
  bool go(int turns) {
    auto first = static_cast<std::size_t>(
        std::find_if(left.begin(), left.end(), [](std::int64_t n) { return n > 0; }) -
        left.begin());
    if (first == costs)
      return true;
    std::vector<Filling> options = fillings(first);
    // Near the end every filling kept is tried: the last bars take what
    // the first left.
    if (piecesLeft <= tailPieces)
      turns = static_cast<int>(kept);
    for (std::size_t k = 0; k < options.size() && static_cast<int>(k) <= turns && !cut; ++k) {
      apply(options[k], -1);
      bars.push_back(std::move(options[k]));
      if (go(turns - static_cast<int>(k)))
        return true;
      apply(bars.back(), 1);
      bars.pop_back();
    }
    return false;
  }

  void apply(const Filling& f, std::int64_t sign) {
    for (std::size_t i = 0; i < costs; ++i) {
      left[i] += sign * f.count[i];
      piecesLeft += sign * f.count[i];
    }
    used[static_cast<std::size_t>(f.length)] -= sign;
    budget += sign * f.remnant;
  }

  // The fullest fillings of a bar that holds the piece first and leaves
  // no more remnant than the budget, of every length that can still be cut.
  std::vector<Filling> fillings(std::size_t first) {
    found.clear();
    --left[first];
    for (std::size_t i = costs; i-- > first;)
      rest[i] = plus(rest[i + 1], times(left[i], problem.cost[i]));
    for (std::size_t j = 0; j < problem.stock.size() && found.size() < gathered && !cut; ++j) {
      const Stock& s = problem.stock[j];
      if (problem.room(s) < problem.cost[first] || used[j] >= s.limit())
        continue;
      count.assign(costs, 0);
      count[first] = 1;
      extend(static_cast<int>(j), first, problem.room(s) - problem.cost[first]);
    }
    ++left[first];
    std::stable_sort(found.begin(), found.end(), [&](const Filling& a, const Filling& b) {
      if (a.remnant != b.remnant)
        return a.remnant < b.remnant;
      if (ties == Ties::fewest)
        return piecesIn(a) < piecesIn(b);
      return shortest(a) > shortest(b);
    });
    if (found.size() > kept)
      found.resize(kept);
    return std::move(found);
  }

  // Adds pieces of cost i or less to the bar, room left in it: first each
  // single piece that closes the bar within the budget, found by bisection,
  // then each piece after which more fits, longest first. What the saw
  // takes off a bar is part of its remnant.
  void extend(int length, std::size_t i, units room) {
    if (found.size() >= gathered || !tick())
      return;
    // Costs are descending: the first that fits the room.
    auto fits = std::lower_bound(problem.cost.begin() + static_cast<std::ptrdiff_t>(i),
                                 problem.cost.end(), room, std::greater<>());
    auto from = static_cast<std::size_t>(fits - problem.cost.begin());
    for (std::size_t k = from; k < costs && room - problem.cost[k] + problem.lost() <= budget; ++k)
      if (left[k] > 0 && found.size() < gathered && tick())
        found.push_back(closed(length, k, room));
    for (std::size_t k = from; k < costs && found.size() < gathered && !cut; ++k) {
      // Even every piece from here on leaves more remnant than allowed.
      if (room - rest[k] + problem.lost() > budget)
        break;
      if (left[k] == 0)
        continue;
      --left[k];
      ++count[k];
      extend(length, k, room - problem.cost[k]);
      --count[k];
      ++left[k];
    }
  }

  // One step of the search; false once the steps are spent.
  bool tick() {
    if (!cut && !steps.spend(1))
      cut = true;
    return !cut;
  }

  Filling closed(int length, std::size_t k, units room) {
    Filling f{length, count, room - problem.cost[k] + problem.lost()};
    ++f.count[k];
    return f;
  }

  static std::int64_t piecesIn(const Filling& f) {
    return std::accumulate(f.count.begin(), f.count.end(), std::int64_t{0});
  }

  // Costs are descending: the last a filling holds.
  units shortest(const Filling& f) const {
    for (std::size_t i = costs; i-- > 0;)
      if (f.count[i] > 0)
        return problem.cost[i];
    return 0;
  }

  Solution solution() const {
    Solution s;
    for (const Filling& f : bars)
      merge(s, {{{f.length, f.count}, 1}});
    return s;
  }
};

} // namespace

bool nearlyFull(const Problem& problem, units bound) {
  if (problem.stock.size() != 1 || problem.cost.empty() ||
      bound - trivialBound(problem) >= problem.cost.back())
    return false;
  std::int64_t pieces =
      std::accumulate(problem.demand.begin(), problem.demand.end(), std::int64_t{0});
  return times(pieces, problem.stock.front().S) >= times(piecesPerBar, bound);
}

std::optional<Solution> fill(const Problem& problem, units below, Steps& steps) {
  units pieces = trivialBound(problem);
  for (int turns = 0; turns <= turnLimit && !steps.spent(); ++turns)
    for (Ties ties : {Ties::shortKept, Ties::fewest}) {
      Filler f(problem, below - 1 - pieces, steps, ties);
      if (f.budget < 0)
        return std::nullopt;
      if (f.go(turns))
        return f.solution();
    }
  return std::nullopt;
}

} // namespace qz::solver

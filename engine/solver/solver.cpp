#include "solver.hpp"

#include "bound.hpp"
#include "clamped.hpp"
#include "colgen.hpp"
#include "counts.hpp"
#include "cuts.hpp"
#include "fill.hpp"
#include "pairs.hpp"
#include "purchase.hpp"
#include "residue.hpp"
#include "rounding.hpp"
#include "search.hpp"

#include <algorithm>
#include <map>

namespace qz::solver {

namespace {

// Costs of the largest codes the workshop budgets are made for (a job
// rarely has more than 40 lengths of one profile): their pivots cost at
// most the square of this. A code of more costs gets budgets grown by the
// square of its costs over it, as many pivots as a workshop code gets:
// triplets of 249 pieces in 88 costs find their perfect packing within
// 500 million steps and not within 100 million.
constexpr std::int64_t workshopCosts = 40;
// The most a budget grows: masters of hundreds of rows take about half a
// billion steps a second natively, so 5 billion steps of search keep a
// code of any size within about ten seconds; a batch run that may take
// longer sets its own budget.
constexpr std::int64_t growthLimit = 50;
// Tenths of the search's budget for branching on the counts of bars once
// the search is stuck: 90 million of a workshop code's 100 million, a few
// dozen branches, each a relaxation of a few hundred thousand steps and
// perhaps dives; more prove few codes more.
constexpr std::int64_t branchTenths = 9;
// Steps per workshop code for filling bars before the relaxation, grown as
// the budgets are (see sized): pieces cut from 40 bars get 170 million,
// those cut from 100 and 200 bars 500 million, and each needs under two
// million; the rest is for codes whose fillings are harder to close.
constexpr std::int64_t fillSteps = 10'000'000;
// Steps of cutting anew the bars fitted best beside the whole bars of a
// relaxation that did not finish: best fit leaves the rest of a code of
// 2,000 lengths 5 bars over its pieces in 550 bars, and 2 million steps,
// about a second, win 3 of them back; 5 and 20 million win no more, or one.
constexpr std::int64_t restRecutSteps = 2'000'000;
// Steps of the bound from odd pieces: a few thousand groupings of a dozen
// or two pieces and their table of fills; a code without a few odd pieces
// spends next to none.
constexpr std::int64_t residueSteps = 10'000'000;
// Steps of branching on pairs of pieces, as a multiple of the search's,
// up to what branching on counts gets at the largest budget: of 33 random
// codes of 160 to 200 pieces on bars of 1,000, nine tenths of the search's
// steps pack 28 at the bound and three times them 30, and prove 5 and 6 of
// 14 whose optimum is a bar above the relaxation, within 9 s each natively.
constexpr std::int64_t pairsTimes = 3;
constexpr std::int64_t pairsMost = 4'500'000'000;
// Steps per workshop code of the bound from subset-row cuts, grown as the
// budgets are, once branching has left a gap.
constexpr std::int64_t cutSteps = 20'000'000;

// Whether a packing at the pieces' own bound is sought before the
// relaxation, by filling bars: the relaxation of many costs takes seconds
// where all its bars are full (it is as degenerate as can be), and filling
// bars finds most such packings within a few million steps. A workshop
// code of no more costs than the budgets are made for keeps its course.
// Filling knows no grip's band, so bars with one are not filled.
bool fillsFirst(const Problem& problem, units used, units quick) {
  return static_cast<std::int64_t>(problem.cost.size()) > workshopCosts && used > quick &&
         problem.band() == 0 && nearlyFull(problem, quick);
}

// Takes found where it is a better packing than the outcome's.
void offer(const Problem& problem, Outcome& outcome, std::optional<Solution> found) {
  if (found && rank(problem, *found) < rank(problem, outcome.best) && valid(problem, *found)) {
    outcome.best = std::move(*found);
    outcome.used = rank(problem, outcome.best).material;
  }
}

int classOf(const Problem& problem, units cost) {
  auto at = std::lower_bound(problem.cost.begin(), problem.cost.end(), cost, std::greater<>());
  return static_cast<int>(at - problem.cost.begin());
}

} // namespace

Problem problemOf(const std::vector<std::pair<units, std::int64_t>>& pieces, units K,
                  const std::vector<StockEntry>& stock, units defaultS, const Saw& saw) {
  return problemOf(pieces, K, stock, std::vector<Buyable>{{defaultS, std::nullopt}}, saw);
}

Problem problemOf(const std::vector<std::pair<units, std::int64_t>>& pieces, units K,
                  const std::vector<StockEntry>& stock, const std::vector<Buyable>& buyable,
                  const Saw& saw) {
  Problem p;
  p.saw = saw;
  for (const auto& [L, n] : pieces)
    p.cost.push_back(L + K);
  std::sort(p.cost.begin(), p.cost.end(), std::greater<>());
  p.cost.erase(std::unique(p.cost.begin(), p.cost.end()), p.cost.end());
  p.demand.assign(p.cost.size(), 0);
  for (const auto& [L, n] : pieces)
    p.demand[static_cast<std::size_t>(classOf(p, L + K))] += n;
  units smallest = p.cost.empty() ? 0 : p.cost.back();
  std::vector<Stock> lengths;
  for (const Buyable& b : buyable)
    lengths.push_back({b.S, 0, true, 0, b.price});
  for (const StockEntry& e : stock) {
    if (e.n <= 0)
      continue;
    auto same =
        std::find_if(lengths.begin(), lengths.end(), [&](const Stock& s) { return s.S == e.S; });
    if (same == lengths.end())
      lengths.push_back({e.S, e.n, false});
    else
      same->onHand = plus(same->onHand, e.n);
  }
  // A length too short for the smallest piece may still take a longer one
  // that fills its room exactly.
  for (const Stock& s : lengths)
    if (saw.takes(p.room(s), smallest) ||
        std::find(p.cost.begin(), p.cost.end(), p.room(s)) != p.cost.end())
      p.stock.push_back(s);
  std::sort(p.stock.begin(), p.stock.end(),
            [](const Stock& a, const Stock& b) { return a.S < b.S; });
  return p;
}

std::int64_t sized(std::int64_t steps, const Problem& problem) {
  auto costs = std::min(std::max(workshopCosts, static_cast<std::int64_t>(problem.cost.size())),
                        growthLimit * workshopCosts);
  std::int64_t grown = times(steps / (workshopCosts * workshopCosts), costs * costs);
  return std::min(grown, times(steps, growthLimit));
}

units quickBound(const Problem& problem) { return costBound(problem); }

Solution solutionOf(const Problem& problem, units K, const std::vector<Bars>& bars) {
  Solution s;
  std::map<std::pair<int, std::vector<std::int64_t>>, std::size_t> index;
  for (const Bars& b : bars) {
    Cut cut;
    for (std::size_t j = 0; j < problem.stock.size(); ++j)
      if (problem.stock[j].S == b.S)
        cut.length = static_cast<int>(j);
    cut.count.assign(problem.cost.size(), 0);
    for (const auto& [L, n] : b.pieces)
      cut.count[static_cast<std::size_t>(classOf(problem, L + K))] += n;
    auto [at, fresh] = index.try_emplace({cut.length, cut.count}, s.size());
    if (fresh)
      s.push_back({std::move(cut), b.count});
    else
      s[at->second].bars += b.count;
  }
  return s;
}

Outcome assess(const Problem& problem, Solution known, std::vector<Cut>& pool, Steps& steps) {
  Outcome out;
  out.used = rank(problem, known).material;
  PoolIndex index(pool);
  for (const Use& u : known)
    index.add(u.cut);
  out.best = std::move(known);
  if (!tractable(problem))
    out.bound = quickBound(problem);
  else {
    units quick = quickBound(problem);
    std::optional<Solution> full;
    if (fillsFirst(problem, out.used, quick))
      full = steps.within(sized(fillSteps, problem),
                          [&](Steps& s) { return fill(problem, quick + 1, s); });
    if (full && valid(problem, *full)) {
      out.best = std::move(*full);
      out.used = rank(problem, out.best).material;
      out.bound = quick;
    } else {
      out.root = relax(problem, pool, out.used, steps);
      out.bound = out.root.bound;
      out.relaxed = !steps.spent();
    }
  }
  // A packing's material bounds nothing from below; a bound above it would
  // be a fault, and the plan's own figure is the safe one to show.
  out.bound = std::min(out.bound, out.used);
  out.proven = out.used == out.bound;
  return out;
}

void improve(const Problem& problem, std::vector<Cut>& pool, Outcome& outcome, Steps& steps) {
  if (outcome.proven || !tractable(problem))
    return;
  // The relaxation of a code of many costs may need more steps than its
  // own share; what it finds now spares the search. It goes on from where
  // the first stopped, not from the artificial start. Where it finishes,
  // the search still gets all its steps: the dives of 200 pieces of a
  // fifth to a third of the bar need most of them after a relaxation that
  // took a third. Where it does not finish, its whole bars and the rest
  // fitted best take the place of dives and branches, which would relax
  // problems as large.
  if (!outcome.relaxed) {
    std::int64_t before = steps.done();
    outcome.root = relax(problem, pool, outcome.used, steps, startFrom(outcome.root));
    outcome.bound = std::min(std::max(outcome.bound, outcome.root.bound), outcome.used);
    outcome.relaxed = !steps.spent();
    if (outcome.relaxed)
      steps.grant(steps.done() - before);
    else
      offer(problem, outcome, rounded(problem, pool, outcome.root.x, restRecutSteps, steps));
  }
  outcome.bound = steps.within(residueSteps, [&](Steps& s) {
    return residueBound(problem, outcome.bound, outcome.used, s);
  });
  bool least = outcome.used == outcome.bound ||
               search(problem, outcome.bound, pool, outcome.best, steps, startFrom(outcome.root));
  outcome.used = rank(problem, outcome.best).material;
  // Tried every packing: the least material is known, and it is the bound.
  if (least)
    outcome.bound = outcome.used;
  else if (outcome.relaxed) {
    outcome.bound = steps.within(steps.limit() / 10 * branchTenths, [&](Steps& s) {
      return branchOnCounts(problem, outcome.bound, outcome.best, pool, s);
    });
    outcome.used = rank(problem, outcome.best).material;
    std::vector<Cut> start;
    for (std::size_t k : startFrom(outcome.root).warm)
      start.push_back(pool[k]);
    // With one length the counts hold no gap; pairs of pieces do.
    if (outcome.used > outcome.bound && pairsApply(problem)) {
      std::int64_t share = std::min(times(steps.limit(), pairsTimes), pairsMost);
      outcome.bound = steps.within(share, [&](Steps& s) {
        return branchOnPairs(problem, outcome.bound, outcome.best, start, s);
      });
      outcome.used = rank(problem, outcome.best).material;
    }
    if (outcome.used > outcome.bound) {
      outcome.bound = steps.within(sized(cutSteps, problem), [&](Steps& s) {
        return cutBound(problem, outcome.bound, outcome.used, std::move(start), s);
      });
    }
  }
  outcome.proven = outcome.used == outcome.bound;
}

namespace {

// Counts of bars of every buyable length but the last beyond these are not
// weighed: three lengths and a couple of hundred bars make tens of thousands.
constexpr std::size_t prefixesWeighed = 1 << 18;

struct Mix {
  std::vector<std::int64_t> bars; // per length of the problem
  units cost = 0, length = 0;
};

// The purchases of whole bars that cost at least least and less than below,
// of shortest to longest in all, and whose room, beside the bars on hand,
// holds the pieces, one at a time, cheapest first, then shortest. Each count
// of bars of every buyable length but the last is a prefix; a heap holds
// each prefix's cheapest purchase not yet taken. Complete where no prefix
// was left out for their number.
class Purchases {
public:
  Purchases(const Problem& problem, units least, units below, units shortest, units longest)
      : problem_(problem), least_(least), below_(below), shortest_(shortest), longest_(longest) {
    units hand = 0;
    for (const Stock& s : problem.stock)
      hand = plus(hand, times(s.onHand, problem.room(s)));
    need_ = trivialBound(problem);
    for (std::size_t j = 0; j < problem.stock.size(); ++j)
      if (problem.stock[j].buyable && problem.stock[j].cost() > 0)
        buyable_.push_back(j);
    if (buyable_.empty())
      return;
    Prefix p{std::vector<std::int64_t>(buyable_.size() - 1, 0), 0, 0, hand};
    walk(0, p);
    for (std::size_t k = 0; k < prefixes_.size(); ++k)
      push(k, start(prefixes_[k]));
  }

  bool complete() const { return complete_; }

  std::optional<Mix> next() {
    if (heap_.empty())
      return std::nullopt;
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = heap_.back();
    heap_.pop_back();
    const Prefix& p = prefixes_[e.prefix];
    Mix mix{std::vector<std::int64_t>(problem_.stock.size(), 0), e.cost, e.length};
    for (std::size_t k = 0; k + 1 < buyable_.size(); ++k)
      mix.bars[buyable_[k]] = p.bars[k];
    mix.bars[buyable_.back()] = e.n;
    push(e.prefix, e.n + 1);
    return mix;
  }

private:
  struct Prefix {
    std::vector<std::int64_t> bars; // per buyable length but the last
    units cost, length, room;
  };
  struct Entry {
    units cost, length;
    std::size_t prefix;
    std::int64_t n; // bars of the last length
  };
  // The heap's order: the cheapest, then shortest, then first prefix on top.
  static bool later(const Entry& a, const Entry& b) {
    if (a.cost != b.cost)
      return a.cost > b.cost;
    if (a.length != b.length)
      return a.length > b.length;
    return a.prefix > b.prefix;
  }

  const Stock& last() const { return problem_.stock[buyable_.back()]; }

  static std::int64_t atLeast(units want, units have, units each) {
    return want > have ? (want - have + each - 1) / each : 0;
  }

  // The fewest bars of the last length that reach least, shortest and the
  // pieces' room.
  std::int64_t start(const Prefix& p) const {
    const Stock& s = last();
    return std::max({atLeast(least_, p.cost, s.cost()), atLeast(shortest_, p.length, s.S),
                     atLeast(need_, p.room, problem_.room(s))});
  }

  void push(std::size_t prefix, std::int64_t n) {
    const Prefix& p = prefixes_[prefix];
    const Stock& s = last();
    units cost = plus(p.cost, times(n, s.cost())), length = plus(p.length, times(n, s.S));
    if (cost >= below_ || length > longest_)
      return;
    heap_.push_back({cost, length, prefix, n});
    std::push_heap(heap_.begin(), heap_.end(), later);
  }

  void walk(std::size_t k, Prefix& p) {
    if (k + 1 == buyable_.size()) {
      if (prefixes_.size() < prefixesWeighed)
        prefixes_.push_back(p);
      else
        complete_ = false;
      return;
    }
    const Stock& s = problem_.stock[buyable_[k]];
    Prefix before = p;
    for (std::int64_t n = 0; p.cost < below_ && p.length <= longest_ && complete_; ++n) {
      p.bars[k] = n;
      walk(k + 1, p);
      p.cost = plus(p.cost, s.cost());
      p.length = plus(p.length, s.S);
      p.room = plus(p.room, problem_.room(s));
    }
    p = before;
  }

  const Problem& problem_;
  units least_, below_, shortest_, longest_, need_ = 0;
  std::vector<std::size_t> buyable_;
  std::vector<Prefix> prefixes_;
  std::vector<Entry> heap_;
  bool complete_ = true;
};

// The first of the purchases within which search finds a packing, each on
// half the steps' limit: 50 million of a workshop code's 100 million, as the
// dives that find a packing at the relaxation's purchase take up to a few
// tens of millions (10 million left half of them unfound), and a purchase
// the relaxation allows but no packing does is not to take the steps of the
// next.
template <class Search>
std::optional<Solution> firstWithin(const Problem& problem, Purchases purchases, Steps& steps,
                                    Search&& search) {
  while (!steps.spent()) {
    std::optional<Mix> mix = purchases.next();
    if (!mix)
      break;
    Problem within = withPurchase(problem, mix->bars);
    auto found = steps.within(steps.limit() / 2, [&](Steps& s) { return search(within, s); });
    if (found && valid(within, *found))
      return found;
  }
  return std::nullopt;
}

} // namespace

Solution leastPurchase(const Problem& problem, units bound, Solution known, std::vector<Cut>& pool,
                       Steps& steps) {
  Purchases purchases(problem, bound, totals(problem, known).cost, 0, unlimited);
  auto found =
      firstWithin(problem, std::move(purchases), steps,
                  [&](const Problem& within, Steps& s) { return anyPacking(within, pool, s); });
  return found ? std::move(*found) : known;
}

units purchaseFor(const Problem& problem, units bound, units material, units known,
                  std::vector<Cut>& pool, Steps& steps) {
  if (std::any_of(problem.stock.begin(), problem.stock.end(),
                  [](const Stock& s) { return s.buyable && s.cost() == 0; }))
    return bound;
  Purchases purchases(problem, bound, known, material - onHandLength(problem), unlimited);
  if (!purchases.complete())
    return bound;
  while (std::optional<Mix> mix = purchases.next()) {
    // The relaxation's bound, valid however far it got, may exceed the bars.
    Problem within = withPurchase(problem, mix->bars);
    bool tooFew = steps.within(steps.limit() / 8, [&](Steps& s) {
      return relax(within, pool, std::numeric_limits<units>::max(), s).bound > onHandLength(within);
    });
    if (!tooFew || steps.spent())
      return mix->cost;
  }
  return known;
}

Solution cheaperAt(const Problem& problem, units bound, units material, Solution known,
                   std::vector<Cut>& pool, Steps& steps) {
  Rank r = totals(problem, known);
  // Bars bought make up what the bars on hand leave of the material.
  Purchases purchases(problem, bound, r.cost, material - onHandLength(problem), r.material);
  auto found =
      firstWithin(problem, std::move(purchases), steps, [&](const Problem& within, Steps& s) {
        return complete(within, r.material, r.material + 1, pool, s);
      });
  return found && totals(problem, *found).material <= r.material ? std::move(*found) : known;
}

} // namespace qz::solver

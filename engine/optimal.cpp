// The strategies "optimal" and "stock": every code starts from its "best"
// packing, gets the bound of its relaxation, and is searched for a packing
// with less material (then less bought, then fewer bars) until the bound is
// met or its steps run out. Under "stock" a code with bars on hand first
// gets the bound of its purchase and the least purchase the search finds,
// and is then searched for less material within that purchase; a code
// without is searched as under "optimal". Failures are those of "best",
// which runs first.
#include "choice.hpp"
#include "clamped.hpp"
#include "solver/bound.hpp"
#include "solver/purchase.hpp"
#include "solver/scrap.hpp"
#include "solver/solver.hpp"

#include <algorithm>
#include <numeric>

namespace qz {

namespace {

// Steps per workshop code for the bound of the relaxation, and then for the
// search; a code of more lengths gets them grown (see solver::sized).
// Workshop codes of a few dozen lengths need a few million in all; the
// limits keep the rare hard code under about a second natively, and they
// fix the plan: another value gives another plan on hard codes.
constexpr std::int64_t assessSteps = 20'000'000;
constexpr std::int64_t searchSteps = 100'000'000;
// Steps per workshop code for the least purchase under "stock", grown as
// the others: its bound takes what the material's does; the searches
// within each purchase have their own share each (see the solver) and stop
// here, after two purchases that no packing was found within.
constexpr std::int64_t purchaseSearchSteps = 100'000'000;
// Steps between two reports to the watcher: a few milliseconds of work, so
// the page can show progress without the reports costing time.
constexpr std::int64_t progressEvery = 2'000'000;

struct Code {
  CodeItems items;
  Plan best; // the "best" packing and its records
  solver::Problem problem;
  solver::Rank bestRank;
  std::vector<solver::Cut> pool;
  solver::Outcome outcome;
  // Under "stock" with bars on hand: the least purchase comes first, and
  // the search for material keeps within the purchase found.
  bool byPurchase = false;
  // The problem the proofs are made on: with the grip's band, whose refused
  // loads no relaxation prices exactly, left out, which only weakens them.
  solver::Problem relaxed;
  solver::Problem searched; // relaxed, or relaxed within that purchase
  // No packing's purchase costs less, where bars are on hand or bought at
  // prices; no packing buys less length, where prices make that another figure.
  units purchase = 0, lengthBought = 0;

  bool tractable() const { return solver::tractable(problem); }
  bool priced() const { return solver::priced(problem); }
  bool better(const solver::Rank& a, const solver::Rank& b) const {
    return byPurchase ? solver::purchaseFirst(a, b) : a < b;
  }
  bool improved() const {
    return tractable() && better(solver::rank(problem, outcome.best), bestRank);
  }
  solver::Rank ranked() const {
    return improved() ? solver::rank(problem, outcome.best) : bestRank;
  }
  units used() const { return improved() ? outcome.used : bestRank.material; }
  units bought() const { return ranked().bought; }
  units cost() const { return ranked().cost; }
  // Where nothing is on hand every bar is bought: the material's bound is
  // the purchase's.
  units boughtAtLeast(units material, units bought) const {
    if (!solver::hasOnHand(problem))
      return std::min(material, bought);
    return std::min(priced() ? lengthBought : purchase, bought);
  }
  units boughtBound() const { return boughtAtLeast(outcome.bound, bought()); }
  // Without prices the purchase costs its length; where it costs in
  // proportion to the material, the material's bound holds for it too.
  units costAtLeast(units material, units boughtBound, units cost) const {
    if (!priced())
      return boughtBound;
    return std::min(std::max(purchase, solver::costOfMaterial(problem, material)), cost);
  }
  units costBound() const { return costAtLeast(outcome.bound, boughtBound(), cost()); }
  bool proven() const { return used() == outcome.bound && (!byPurchase || cost() == costBound()); }
  // The quality of the plan as shown: the improved packing's, or, where it
  // could not be taken, "best"'s. Under "stock" the material's bound holds
  // within the purchase found, not "best"'s larger one, so "best" gets the
  // bound of its pieces in whole bars there.
  Quality quality(bool takesImproved, bool costed) const {
    Quality q;
    if (takesImproved || !improved()) {
      q = {items.code,
           used(),
           outcome.bound,
           proven(),
           bought(),
           boughtBound(),
           solver::onHandLength(problem),
           bestRank.material};
      if (costed) {
        q.cost = cost();
        q.costBound = costBound();
      }
      return q;
    }
    units bound =
        byPurchase ? std::min(solver::quickBound(problem), bestRank.material) : outcome.bound;
    units boughtLeast = boughtAtLeast(bound, bestRank.bought);
    units costLeast = costAtLeast(bound, boughtLeast, bestRank.cost);
    bool met = bestRank.material == bound && (!byPurchase || bestRank.cost == costLeast);
    q = {items.code,
         bestRank.material,
         bound,
         met,
         bestRank.bought,
         boughtLeast,
         solver::onHandLength(problem),
         bestRank.material};
    if (costed) {
      q.cost = bestRank.cost;
      q.costBound = costLeast;
    }
    return q;
  }
  // What is left between the packing found so far and the bounds, in
  // length: a purchase at prices counts by the length it buys beyond need.
  units gap() const {
    units material = tractable() ? solver::totals(problem, outcome.best).material : used();
    units more = 0;
    if (byPurchase && !priced())
      more = solver::totals(problem, outcome.best).cost - purchase;
    else if (byPurchase && solver::hasOnHand(problem))
      more = solver::totals(problem, outcome.best).bought - lengthBought;
    return plus(material - outcome.bound, std::max<units>(more, 0));
  }
};

solver::Solution solutionOf(const Code& c, units K) {
  std::vector<solver::Bars> bars;
  for (const Pattern& p : c.best.patterns) {
    solver::Bars b{p.S, {}, p.count};
    for (const Part& part : p.parts)
      b.pieces.push_back({part.L, part.n});
    bars.push_back(std::move(b));
  }
  return solver::solutionOf(c.problem, K, bars);
}

// The bars of a solution become bars of the greedy packing's kind, so the
// records are grouped and checked as for every other strategy. Bars with
// the longest pieces come first; each length takes its bars on hand before
// any are bought; a cost's pieces go to the items of that length in item
// order, so bars cut alike from one item stay alike.
std::optional<Failure> appendRecords(const Code& c, const Settings& settings, Workspace& work,
                                     Plan& plan) {
  const units K = settings.K;
  const solver::Problem& p = c.problem;
  const solver::Solution& s = c.outcome.best;
  std::vector<Origin> origins;
  std::vector<int> onHand(p.stock.size(), -1), bought(p.stock.size(), -1);
  for (std::size_t j = 0; j < p.stock.size(); ++j) {
    if (p.stock[j].onHand > 0) {
      onHand[j] = static_cast<int>(origins.size());
      origins.push_back({p.stock[j].S, false});
    }
    if (p.stock[j].buyable) {
      bought[j] = static_cast<int>(origins.size());
      origins.push_back({p.stock[j].S, true, p.stock[j].price});
    }
  }
  std::vector<std::size_t> order(s.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (s[a].cut.count != s[b].cut.count)
      return s[a].cut.count > s[b].cut.count;
    return s[a].cut.length < s[b].cut.length;
  });
  // Per cost, its items in item order and the pieces of each still to place.
  std::vector<std::vector<std::size_t>> itemsOf(p.cost.size());
  std::vector<std::int64_t> left;
  for (std::size_t i = 0; i < c.items.items.size(); ++i) {
    units cost = c.items.items[i].L + K;
    auto at = std::find(p.cost.begin(), p.cost.end(), cost);
    itemsOf[static_cast<std::size_t>(at - p.cost.begin())].push_back(i);
    left.push_back(c.items.items[i].n);
  }
  std::vector<std::size_t> next(p.cost.size(), 0);
  std::vector<std::int64_t> used(p.stock.size(), 0);
  work.bars.clear();
  work.layouts.clear();
  for (std::size_t k : order) {
    const solver::Use& u = s[k];
    auto j = static_cast<std::size_t>(u.cut.length);
    units rem = p.room(u.cut.length) - solver::load(p, u.cut);
    for (std::int64_t b = 0; b < u.bars; ++b) {
      int layout = 0;
      for (std::size_t cost = 0; cost < p.cost.size(); ++cost)
        for (std::int64_t want = u.cut.count[cost]; want > 0;) {
          if (next[cost] >= itemsOf[cost].size())
            return Failure{50, {}};
          std::size_t i = itemsOf[cost][next[cost]];
          std::int64_t n = std::min(want, left[i]);
          layout = work.layouts.child(layout, static_cast<int>(i), n);
          want -= n;
          if ((left[i] -= n) == 0)
            ++next[cost];
        }
      int origin = used[j] < p.stock[j].onHand ? onHand[j] : bought[j];
      if (origin < 0)
        return Failure{49, {}};
      ++used[j];
      work.bars.push_back({rem, origin, layout});
    }
  }
  plan.totalBars += static_cast<std::int64_t>(work.bars.size());
  plan.totalPieces += c.best.totalPieces;
  return group(c.items, work, origins, settings, plan);
}

std::int64_t barsOf(const solver::Solution& s) {
  std::int64_t bars = 0;
  for (const solver::Use& u : s)
    bars += u.bars;
  return bars;
}

// The plan of the codes as they stand: improved codes by their solution,
// the others by their "best" records.
Result<Plan> assemble(const std::vector<Code>& codes, const Settings& settings, Workspace& work) {
  Plan plan;
  plan.K = settings.K;
  carrySaw(plan, settings.saw);
  std::int64_t bars = 0;
  for (const Code& c : codes)
    bars += c.best.totalBars;
  for (const Code& c : codes) {
    // A plan with less material may still cut more bars; it must not take
    // the plan over the limit that the "best" packing kept.
    std::int64_t more = barsOf(c.outcome.best) - c.best.totalBars;
    bool takesImproved = c.improved() && bars + more <= barLimit;
    if (takesImproved) {
      bars += more;
      if (auto failure = appendRecords(c, settings, work, plan))
        return Result<Plan>::fail(failure->text, failure->detail);
    } else {
      plan.patterns.insert(plan.patterns.end(), c.best.patterns.begin(), c.best.patterns.end());
      plan.orders.insert(plan.orders.end(), c.best.orders.begin(), c.best.orders.end());
      plan.totalBars += c.best.totalBars;
      plan.totalPieces += c.best.totalPieces;
    }
    plan.quality.push_back(c.quality(takesImproved, !settings.buy.empty()));
  }
  return {std::move(plan), {}};
}

// The bound of the code's purchase and the least purchase found, which the
// search for material then keeps within; the steps taken.
template <class Tick> std::int64_t leastPurchase(Code& c, std::int64_t codeSteps, Tick& tick) {
  solver::Steps bound(solver::sized(assessSteps, c.problem), progressEvery, tick);
  c.purchase = solver::purchaseBound(c.relaxed, c.pool, c.bestRank.cost, bound);
  // At prices the purchases too short for the least material, or too few
  // for the pieces, are ruled out, on steps of their own.
  std::int64_t weighSteps = codeSteps > 0 ? codeSteps : solver::sized(searchSteps, c.problem);
  solver::Steps weigh(c.priced() ? weighSteps : 0, progressEvery,
                      [&](std::int64_t done) { tick(bound.done() + done); });
  if (c.priced()) {
    // The least material, searched as under "optimal", bounds the purchases,
    // and its packing may cost less than "best"'s.
    solver::Outcome least = solver::assess(c.relaxed, c.outcome.best, c.pool, bound);
    solver::improve(c.relaxed, c.pool, least, weigh);
    if (solver::valid(c.problem, least.best) &&
        solver::purchaseFirst(solver::rank(c.problem, least.best),
                              solver::rank(c.problem, c.outcome.best)))
      c.outcome.best = least.best;
    c.purchase = solver::purchaseFor(c.relaxed, c.purchase, least.bound,
                                     solver::totals(c.problem, c.outcome.best).cost, c.pool, weigh);
  }
  solver::Steps search(solver::sized(purchaseSearchSteps, c.problem), progressEvery,
                       [&](std::int64_t done) { tick(bound.done() + weigh.done() + done); });
  c.outcome.best = solver::leastPurchase(c.relaxed, c.purchase, c.outcome.best, c.pool, search);
  c.searched = solver::withPurchase(c.relaxed, solver::boughtOf(c.problem, c.outcome.best));
  return bound.done() + weigh.done() + search.done();
}

// Under "optimal" at prices, the least material found, a cheaper purchase of
// it; the steps taken.
template <class Tick> std::int64_t cheaper(Code& c, Tick& tick) {
  solver::Steps search(solver::sized(purchaseSearchSteps, c.problem), progressEvery, tick);
  c.outcome.best =
      solver::cheaperAt(c.problem, c.purchase, c.outcome.bound, c.outcome.best, c.pool, search);
  c.outcome.used = solver::rank(c.problem, c.outcome.best).material;
  return search.done();
}

// Where the packing found has a bar in the grip's band, the search runs
// again within the band, from "best", for a packing that can be cut; what it
// proves there is not a proof, and the bound stays the relaxed one.
template <class Tick> std::int64_t cuttable(Code& c, units K, std::int64_t codeSteps, Tick& tick) {
  solver::Problem within = c.searched;
  within.saw = c.problem.saw;
  solver::Outcome o;
  o.best = solutionOf(c, K);
  o.used = c.bestRank.material;
  o.bound = c.outcome.bound;
  o.relaxed = false;
  std::vector<solver::Cut> pool;
  solver::Steps steps(codeSteps > 0 ? codeSteps : solver::sized(searchSteps, c.problem),
                      progressEvery, tick);
  solver::improve(within, pool, o, steps);
  bool better =
      solver::valid(c.problem, o.best) && c.better(solver::rank(c.problem, o.best), c.bestRank);
  c.outcome.best = better ? std::move(o.best) : solutionOf(c, K);
  c.outcome.used = solver::rank(c.problem, c.outcome.best).material;
  c.outcome.proven = false;
  // Under "stock" the bound held within the purchase searched, which "best"'s
  // packing may not make: its pieces in whole bars bound it instead.
  if (!better && c.byPurchase)
    c.outcome.bound = std::min(solver::quickBound(c.problem), c.outcome.used);
  return steps.done();
}

} // namespace

Result<Plan> optimal(const std::vector<CutRow>& data, const Settings& settings,
                     const StockMap& stockMap, Watcher* watcher, Goal goal,
                     std::int64_t codeSteps) {
  const units K = settings.K;
  std::vector<Code> codes;
  Workspaces work;
  const StockIndex stock(stockMap);
  std::int64_t bars = 0, pieces = 0;
  for (const auto& rows : groupsOf(data)) {
    Result<Plan> best = bestPacking(rows, settings, stock, work);
    if (!best.ok())
      return best;
    bars += best.value->totalBars;
    pieces += best.value->totalPieces;
    if (bars > barLimit)
      return Result<Plan>::fail(48);
    if (pieces > pieceLimit)
      return Result<Plan>::fail(47);
    // The rows were read once already, so they read again without fault.
    Reading reading = std::move(*readRows(rows, settings, stock).value);
    Code c{std::move(reading.codes.front()), std::move(*best.value)};
    std::vector<std::pair<units, std::int64_t>> pieceList;
    for (const Item& item : c.items.items)
      pieceList.push_back({item.L, item.n});
    c.problem = solver::problemOf(pieceList, K, stock.entries(c.items.code),
                                  buyableOf(settings, c.items.code), settings.saw);
    c.problem.offcut = settings.offcut;
    for (const Order& o : c.best.orders) {
      c.bestRank.material = plus(c.bestRank.material, times(o.bars, o.S));
      c.bestRank.bought = plus(c.bestRank.bought, times(o.purchase, o.S));
      c.bestRank.cost = plus(c.bestRank.cost, times(o.purchase, o.price.value_or(o.S)));
    }
    c.outcome.used = c.bestRank.material;
    c.outcome.bound = std::min(solver::quickBound(c.problem), c.outcome.used);
    if (solver::tractable(c.problem)) {
      c.outcome.best = solutionOf(c, K);
      c.bestRank = solver::rank(c.problem, c.outcome.best);
    }
    c.byPurchase = goal == Goal::purchase && solver::costsApart(c.problem) && c.tractable();
    c.relaxed = c.problem;
    // Without an end trim the grip makes the band; with none, the room stays.
    if (c.relaxed.saw.trimEnd == 0)
      c.relaxed.saw.grip = 0;
    c.searched = c.relaxed;
    if ((solver::hasOnHand(c.problem) || c.priced()) && !c.byPurchase)
      c.purchase = purchaseBoundOf(c.problem, c.bestRank.cost);
    if (solver::hasOnHand(c.problem) && c.priced())
      c.lengthBought = purchaseBoundOf(solver::atLength(c.problem), c.bestRank.bought);
    codes.push_back(std::move(c));
  }

  std::int64_t base = 0;
  auto tick = [&](std::int64_t done) {
    if (!watcher)
      return;
    units gap = 0;
    for (const Code& c : codes)
      gap = plus(gap, c.gap());
    watcher->progress(base + done, gap, [&] {
      Workspace scratch;
      Result<Plan> r = assemble(codes, settings, scratch);
      return r.ok() ? std::move(*r.value) : Plan{};
    });
  };
  for (Code& c : codes) {
    if (!c.tractable())
      continue;
    if (c.byPurchase)
      base += leastPurchase(c, codeSteps, tick);
    solver::Steps steps(solver::sized(assessSteps, c.problem), progressEvery, tick);
    c.outcome = solver::assess(c.searched, c.outcome.best, c.pool, steps);
    base += steps.done();
  }
  for (Code& c : codes) {
    if (!c.tractable())
      continue;
    solver::Steps steps(codeSteps > 0 ? codeSteps : solver::sized(searchSteps, c.problem),
                        progressEvery, tick);
    solver::improve(c.searched, c.pool, c.outcome, steps);
    base += steps.done();
    if (!solver::valid(c.problem, c.outcome.best))
      base += cuttable(c, K, codeSteps, tick);
    if (goal == Goal::material && c.priced() && solver::costsApart(c.problem))
      base += cheaper(c, tick);
    // Outside the proof: the same material, purchase and bars as fewer, longer offcuts.
    solver::lessScrap(c.problem, c.outcome.best);
  }
  return assemble(codes, settings, work.best);
}

} // namespace qz

#include "pairs.hpp"

#include "clamped.hpp"
#include "lp.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <set>

namespace qz::solver {

namespace {

// Pieces beyond which the master, a dense row per piece, grows too slow.
constexpr std::int64_t mostPieces = 400;
// LP values this close to a whole number count as whole; a bound counts
// only where it clears a whole number by this, so that rounding noise
// never prunes a branch that holds a packing.
constexpr double tolerance = 1e-6;
// The cost of an artificial start: above the one bar a row's own column costs.
constexpr double penalty = 4;
// Columns of positive reduced cost one pricing hands on.
constexpr std::size_t columnsPerPricing = 16;
// Columns of the pool of positive reduced cost added to a master at once.
constexpr std::size_t poolPerRound = 32;

using Column = std::vector<int>; // pieces, ascending

// A master's basis, in pieces rather than the master's own columns, so
// that a branch's master, with other columns, can start from its parent's:
// with a row per piece, its parent's basis is one of its own, feasible once
// the columns the branch forbids stay in it at a cost that drives them out.
struct Basis {
  std::vector<Column> columns;
  std::vector<int> slack; // rows whose surplus is basic
  std::vector<int> start; // rows whose artificial start is basic
};

// The pieces as rows: each piece's group, each group's cost, and the
// groups each group must never share a bar with.
struct Node {
  std::vector<int> group;
  std::vector<units> cost;
  std::vector<std::vector<int>> apart;
  std::vector<Column> warm; // columns that start the master
  Basis basis;              // the parent's, where the master starts from it

  int groups() const { return static_cast<int>(cost.size()); }
  bool conflict(int g, int h) const {
    return std::find(apart[g].begin(), apart[g].end(), h) != apart[g].end();
  }

  // g and h always in one bar: h's pieces and conflicts join g's.
  Node together(int g, int h) const {
    Node n;
    n.basis = basis;
    auto renumber = [&](int x) { return x == h ? (g < h ? g : g - 1) : x > h ? x - 1 : x; };
    for (int x : group)
      n.group.push_back(renumber(x));
    for (int x = 0; x < groups(); ++x)
      if (x != h)
        n.cost.push_back(x == g ? cost[g] + cost[h] : cost[x]);
    n.apart.assign(n.cost.size(), {});
    for (int x = 0; x < groups(); ++x)
      for (int y : apart[x]) {
        int a = renumber(x), b = renumber(y);
        if (std::find(n.apart[a].begin(), n.apart[a].end(), b) == n.apart[a].end())
          n.apart[a].push_back(b);
      }
    return n;
  }

  Node without(int g, int h) const {
    Node n = *this;
    n.apart[g].push_back(h);
    n.apart[h].push_back(g);
    return n;
  }

  // The column's groups, or nothing where it splits a group or joins two apart.
  std::optional<std::vector<int>> groupsOf(const Column& c, const std::vector<int>& size) const {
    std::vector<int> gs;
    for (int p : c)
      gs.push_back(group[p]);
    std::sort(gs.begin(), gs.end());
    std::vector<int> seen;
    for (std::size_t k = 0; k < gs.size();) {
      std::size_t e = k;
      while (e < gs.size() && gs[e] == gs[k])
        ++e;
      if (static_cast<int>(e - k) != size[gs[k]])
        return std::nullopt;
      seen.push_back(gs[k]);
      k = e;
    }
    for (std::size_t a = 0; a < seen.size(); ++a)
      for (std::size_t b = a + 1; b < seen.size(); ++b)
        if (conflict(seen[a], seen[b]))
          return std::nullopt;
    return seen;
  }

  std::vector<int> sizes() const {
    std::vector<int> size(cost.size(), 0);
    for (int g : group)
      ++size[g];
    return size;
  }
};

// The most a bar holds at the groups' prices, keeping their conflicts: a
// depth-first search, groups in order of price per length, bounded by the
// fractional fill, which ignores the conflicts.
struct Pricing {
  const Node& node;
  units room;
  Steps& steps;
  std::vector<int> order;
  // Per place in order, its group's length and price: read in a row, as
  // the search reads them most.
  std::vector<units> length;
  std::vector<double> worth;
  std::vector<units> shortest; // per place, the shortest from there on
  std::vector<int> chosen;
  std::vector<int> blocked; // per group, how many of the chosen it must not share a bar with
  std::vector<std::vector<int>> found; // groups, of worth above a bar's cost
  double best = 0;
  bool cut = false;

  Pricing(const Node& n, const std::vector<double>& y, units r, Steps& s)
      : node(n), room(r), steps(s), blocked(n.cost.size(), 0) {
    for (int g = 0; g < n.groups(); ++g)
      if (y[g] > tolerance && n.cost[g] <= r)
        order.push_back(g);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return y[a] * static_cast<double>(n.cost[b]) > y[b] * static_cast<double>(n.cost[a]);
    });
    for (int g : order) {
      length.push_back(n.cost[g]);
      worth.push_back(y[g]);
    }
    shortest = length;
    for (std::size_t j = shortest.size(); j-- > 1;)
      shortest[j - 1] = std::min(shortest[j - 1], shortest[j]);
  }

  double fill(std::size_t k, units left) const {
    double v = 0;
    for (; k < order.size(); ++k) {
      if (length[k] <= left) {
        v += worth[k];
        left -= length[k];
      } else {
        v += worth[k] * static_cast<double>(left) / static_cast<double>(length[k]);
        break;
      }
    }
    return v;
  }

  // A bound on the best, valid however far the search got: the search
  // leaves out what cannot beat a bar's cost by the tolerance.
  double run() {
    double upper = fill(0, room);
    go(0, room, 0);
    return std::max(best, cut ? upper : 1 + tolerance);
  }

  void go(std::size_t k, units left, double value) {
    if (cut || !steps.spend(1)) {
      cut = true;
      return;
    }
    if (value > best)
      best = value;
    if (value > 1 + tolerance && value >= best && found.size() < columnsPerPricing)
      found.push_back(chosen);
    if (value + fill(k, left) <= std::max(best, 1 + tolerance))
      return;
    for (std::size_t j = k; j < order.size() && shortest[j] <= left && !cut; ++j) {
      if (length[j] > left)
        continue;
      int g = order[j];
      if (blocked[g] > 0)
        continue;
      chosen.push_back(g);
      for (int h : node.apart[g])
        ++blocked[h];
      go(j + 1, left - length[j], value + worth[j]);
      for (int h : node.apart[g])
        --blocked[h];
      chosen.pop_back();
    }
  }
};

// A branch's master, a row per piece, with its columns as the pieces they
// hold: those the branch allows, in the order added, and those of its
// parent's basis that it forbids.
struct PieceMaster {
  Lp lp;
  std::vector<Column> columns; // the allowed
  std::vector<int> index;      // per allowed column, its column in lp
  std::map<int, Column> held;  // per column of lp but the rows' own, its pieces

  explicit PieceMaster(std::size_t pieces)
      : lp(std::vector<double>(pieces, 1.0), std::vector<bool>(pieces, false), penalty) {}

  static std::vector<Lp::Entry> entries(const Column& c) {
    std::vector<Lp::Entry> e;
    for (int p : c)
      e.push_back({p, 1.0});
    return e;
  }

  int add(Column c) {
    index.push_back(lp.addColumn(1.0, entries(c)));
    columns.push_back(c);
    held[index.back()] = std::move(c);
    return index.back();
  }

  // Forbidden, it costs what the artificial starts of its rows do.
  int forbid(Column c) {
    int j = lp.addForbidden(penalty * static_cast<double>(c.size()), entries(c));
    held[j] = std::move(c);
    return j;
  }

  std::vector<double> values() const {
    std::vector<double> x;
    for (int k : index)
      x.push_back(lp.value(k));
    return x;
  }

  // The basis, in pieces.
  Basis basis() const {
    std::map<int, int> slackOf, startOf;
    for (int r = 0; r < static_cast<int>(lp.basis().size()); ++r) {
      slackOf[lp.slack(r)] = r;
      startOf[lp.start(r)] = r;
    }
    Basis b;
    for (int j : lp.basis())
      if (auto c = held.find(j); c != held.end())
        b.columns.push_back(c->second);
      else if (auto r = slackOf.find(j); r != slackOf.end())
        b.slack.push_back(r->second);
      else
        b.start.push_back(startOf.at(j));
    return b;
  }
};

struct Brancher {
  const Problem& problem;
  units room;
  std::vector<units> cost; // per piece
  std::vector<std::size_t> classOf;
  std::vector<std::size_t> first; // per class, its first piece
  std::vector<Column> pool;
  std::vector<Column> best; // bars
  std::int64_t target;      // the most bars a packing worth finding has
  std::int64_t lower;
  bool complete = true;
  Steps& steps;

  // The pieces of the groups, ascending.
  Column piecesOf(const Node& node, const std::vector<int>& groups) const {
    Column c;
    for (std::size_t p = 0; p < node.group.size(); ++p)
      if (std::find(groups.begin(), groups.end(), node.group[p]) != groups.end())
        c.push_back(static_cast<int>(p));
    return c;
  }

  // turns bars of the cut, each cost's pieces taken in turns from next,
  // per class its next piece, round and round.
  std::vector<Column> barsOf(const Cut& cut, std::int64_t turns,
                             std::vector<std::int64_t>& next) const {
    std::vector<Column> out;
    for (std::int64_t r = 0; r < turns; ++r) {
      Column c;
      for (std::size_t i = 0; i < cut.count.size(); ++i)
        for (std::int64_t n = 0; n < cut.count[i]; ++n)
          c.push_back(
              static_cast<int>(first[i] + static_cast<std::size_t>(next[i]++ % problem.demand[i])));
      std::sort(c.begin(), c.end());
      out.push_back(std::move(c));
    }
    return out;
  }

  Solution solutionOf(const std::vector<Column>& bars) const {
    Solution s;
    for (const Column& bar : bars) {
      Cut cut{0, std::vector<std::int64_t>(problem.cost.size(), 0)};
      for (int p : bar)
        ++cut.count[classOf[static_cast<std::size_t>(p)]];
      merge(s, {{cut, 1}});
    }
    return s;
  }

  void offer(std::vector<Column> bars) {
    if (static_cast<std::int64_t>(bars.size()) <= target) {
      best = std::move(bars);
      target = static_cast<std::int64_t>(best.size()) - 1;
    }
  }

  // Bars of the columns the LP takes whole, each piece in the first that
  // holds it, and the rest first fit, longest first.
  std::vector<Column> rounded(const std::vector<Column>& columns, const std::vector<double>& x) {
    std::vector<char> placed(cost.size(), 0);
    std::vector<Column> bars;
    for (std::size_t k = 0; k < columns.size(); ++k)
      for (auto r = static_cast<std::int64_t>(std::floor(x[k] + tolerance)); r > 0; --r) {
        Column bar;
        for (int p : columns[k])
          if (!placed[p]) {
            placed[p] = 1;
            bar.push_back(p);
          }
        if (!bar.empty())
          bars.push_back(std::move(bar));
      }
    std::vector<int> rest;
    for (std::size_t p = 0; p < cost.size(); ++p)
      if (!placed[p])
        rest.push_back(static_cast<int>(p));
    std::stable_sort(rest.begin(), rest.end(), [&](int a, int b) { return cost[a] > cost[b]; });
    std::vector<units> load;
    for (const Column& bar : bars)
      load.push_back(std::accumulate(bar.begin(), bar.end(), units{0},
                                     [&](units s, int p) { return s + cost[p]; }));
    for (int p : rest) {
      std::size_t b = 0;
      while (b < bars.size() && load[b] + cost[p] > room)
        ++b;
      if (b == bars.size()) {
        bars.emplace_back();
        load.push_back(0);
      }
      bars[b].push_back(p);
      load[b] += cost[p];
    }
    return bars;
  }

  // Depth first, together before apart, until the best packing reaches
  // the lower bound, every branch is closed or the steps run out; first
  // with at most 0 to 3 branches apart on the way, which find packings
  // that the whole tree, deep in its first branches, reaches late: of the
  // benchmark's 33 Hard28-like codes, 21 packed instead of 19.
  void search(Node root) {
    for (int most : {0, 1, 2, 3, 1 << 30}) {
      bool skipped = false;
      std::vector<std::pair<Node, int>> open;
      open.push_back({root, 0});
      while (!open.empty() && target >= lower) {
        if (steps.spent()) {
          complete = false;
          return;
        }
        auto [node, aparts] = std::move(open.back());
        open.pop_back();
        std::optional<Split> split = solve(node);
        if (!split)
          continue;
        auto [g, h] = split->pair;
        node.warm.clear();
        node.basis = std::move(split->basis);
        if (aparts < most)
          open.push_back({node.without(g, h), aparts + 1});
        else
          skipped = true;
        if (node.cost[g] + node.cost[h] <= room)
          open.push_back({node.together(g, h), aparts});
      }
      if (!skipped || target < lower)
        return;
    }
  }

  // Where a branch splits: the pair of groups, and the basis its master
  // ends at, which starts both children's.
  struct Split {
    std::pair<int, int> pair;
    Basis basis;
  };

  // Relaxes one branch and rounds its solution; where it splits, or
  // nothing where the branch is closed.
  std::optional<Split> solve(const Node& node) {
    std::vector<int> size = node.sizes();
    PieceMaster m(cost.size());
    auto add = [&](const std::vector<int>& groups) { return m.add(piecesOf(node, groups)); };
    std::vector<int> own; // per group, its column
    for (int g = 0; g < node.groups(); ++g)
      own.push_back(add({g}));
    // The pool's columns that the branch allows wait to be priced; the
    // parent's basis, or the warm columns, start the master. Sorting them
    // out costs a step each.
    steps.spend(
        static_cast<std::int64_t>(pool.size() + node.warm.size() + node.basis.columns.size()));
    std::vector<std::vector<int>> waiting;
    for (const Column& c : pool)
      if (std::optional<std::vector<int>> gs = node.groupsOf(c, size); gs && gs->size() > 1)
        waiting.push_back(std::move(*gs));
    for (const Column& c : node.warm)
      if (std::optional<std::vector<int>> gs = node.groupsOf(c, size); gs && gs->size() > 1)
        add(*gs);
    if (!node.basis.columns.empty()) {
      std::vector<int> basis;
      for (int r : node.basis.slack)
        basis.push_back(m.lp.slack(r));
      for (int r : node.basis.start)
        basis.push_back(m.lp.start(r));
      for (const Column& c : node.basis.columns) {
        std::optional<std::vector<int>> gs = node.groupsOf(c, size);
        basis.push_back(!gs               ? m.forbid(c)
                        : gs->size() == 1 ? own[static_cast<std::size_t>(gs->front())]
                                          : add(*gs));
      }
      if (basis.size() == cost.size())
        m.lp.restart(std::move(basis), steps);
    }
    double bound = 0;
    for (;;) {
      m.lp.solve(steps);
      if (steps.spent()) {
        complete = false;
        return std::nullopt;
      }
      // Prices too small for pricing to weigh count as none: any prices
      // of at least none bound the branch, as long as pricing saw them all.
      std::vector<double> y(node.cost.size(), 0.0);
      double sum = 0;
      for (std::size_t p = 0; p < cost.size(); ++p)
        if (double v = m.lp.duals()[p]; v > tolerance) {
          y[static_cast<std::size_t>(node.group[p])] += v;
          sum += v;
        }
      steps.spend(static_cast<std::int64_t>(waiting.size()));
      std::vector<std::pair<double, std::size_t>> worth;
      for (std::size_t k = 0; k < waiting.size(); ++k) {
        double v = 0;
        for (int g : waiting[k])
          v += y[static_cast<std::size_t>(g)];
        if (v > 1 + tolerance)
          worth.push_back({v, k});
      }
      if (!worth.empty()) {
        std::stable_sort(worth.begin(), worth.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t k = 0; k < worth.size() && k < poolPerRound; ++k)
          add(waiting[worth[k].second]);
        continue;
      }
      Pricing pricing(node, y, room, steps);
      double upper = pricing.run();
      bound = std::max(bound, sum / std::max(1.0, upper));
      if (bound > static_cast<double>(target) + tolerance)
        return std::nullopt;
      if (pricing.found.empty() || pricing.cut)
        break;
      for (const std::vector<int>& groups : pricing.found) {
        pool.push_back(piecesOf(node, groups));
        add(groups);
      }
    }
    std::vector<double> x = m.values();
    const std::vector<Column>& columns = m.columns;
    // The bars the solution rounds to may reach the branch's own bound.
    offer(rounded(columns, x));
    if (target < lower || bound > static_cast<double>(target) + tolerance)
      return std::nullopt;
    // The pair of groups the LP splits most, by how nearly half the time it
    // puts them together times their length: settling the longest first
    // packed all 33 of the benchmark's Hard28-like codes instead of 31.
    std::map<std::pair<int, int>, double> together;
    for (std::size_t k = 0; k < columns.size(); ++k) {
      if (x[k] <= tolerance)
        continue;
      std::vector<int> gs = *node.groupsOf(columns[k], size);
      for (std::size_t a = 0; a < gs.size(); ++a)
        for (std::size_t b = a + 1; b < gs.size(); ++b)
          together[{gs[a], gs[b]}] += x[k];
    }
    std::optional<std::pair<int, int>> pick;
    double most = 0;
    for (const auto& [pair, w] : together)
      if (double off = std::min(w, 1 - w); off > tolerance) {
        double weight = off * static_cast<double>(node.cost[pair.first] + node.cost[pair.second]);
        if (weight > most) {
          most = weight;
          pick = pair;
        }
      }
    // Whole pairs yet fractional bars: the rounding found what there is.
    if (!pick) {
      complete = false;
      return std::nullopt;
    }
    return Split{*pick, m.basis()};
  }
};

} // namespace

bool pairsApply(const Problem& problem) {
  if (problem.stock.size() != 1 || !problem.stock.front().buyable || problem.band() != 0 ||
      problem.stock.front().least > 0)
    return false;
  std::int64_t pieces =
      std::accumulate(problem.demand.begin(), problem.demand.end(), std::int64_t{0});
  return pieces > 0 && pieces <= mostPieces;
}

units branchOnPairs(const Problem& problem, units bound, Solution& best,
                    const std::vector<Cut>& warm, Steps& steps) {
  const Stock& stock = problem.stock.front();
  units used = rank(problem, best).material;
  Brancher b{problem,
             problem.room(stock),
             {},
             {},
             std::vector<std::size_t>(problem.cost.size(), 0),
             {},
             {},
             used / stock.S - 1,
             (bound + stock.S - 1) / stock.S,
             true,
             steps};
  Node root;
  for (std::size_t i = 0; i < problem.cost.size(); ++i) {
    b.first[i] = b.cost.size();
    for (std::int64_t n = 0; n < problem.demand[i]; ++n) {
      root.group.push_back(static_cast<int>(b.cost.size()));
      root.cost.push_back(problem.cost[i]);
      b.cost.push_back(problem.cost[i]);
      b.classOf.push_back(i);
    }
  }
  root.apart.assign(root.cost.size(), {});
  // The best packing's bars start the pool, and the cuts of warm, each as
  // bars of pieces in turns over a cost's pieces, start the root's master.
  std::vector<std::int64_t> next(problem.cost.size(), 0);
  for (const Use& u : best) {
    std::vector<Column> bars = b.barsOf(u.cut, u.bars, next);
    b.pool.insert(b.pool.end(), bars.begin(), bars.end());
  }
  root.warm = b.pool;
  std::set<Column> seen(root.warm.begin(), root.warm.end());
  for (const Cut& cut : warm) {
    // More of a cost than the code wants is no bar of its pieces.
    if (!std::equal(cut.count.begin(), cut.count.end(), problem.demand.begin(),
                    std::less_equal<>()))
      continue;
    std::int64_t turns = 1;
    for (std::size_t i = 0; i < cut.count.size(); ++i)
      if (cut.count[i] > 0)
        turns = std::max(turns, problem.demand[i]);
    std::vector<std::int64_t> from(problem.cost.size(), 0);
    for (Column& c : b.barsOf(cut, turns, from))
      if (seen.insert(c).second)
        root.warm.push_back(std::move(c));
  }
  b.search(std::move(root));
  if (!b.best.empty())
    if (Solution found = b.solutionOf(b.best);
        valid(problem, found) && rank(problem, found) < rank(problem, best))
      best = std::move(found);
  // Every branch closed: no packing has as few bars as the target.
  return b.complete ? std::max(bound, times(b.target + 1, stock.S)) : bound;
}

} // namespace qz::solver

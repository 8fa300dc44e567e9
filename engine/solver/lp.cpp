#include "lp.hpp"

#include <algorithm>
#include <cmath>

namespace qz::solver {

namespace {

// Costs are bar lengths divided by the default length, so values near 1:
// a column must improve the objective by more than this to enter, which is
// far above the rounding noise of a few dozen rows and far below the gain
// of any real pattern (whole units over bar lengths of millions of units).
constexpr double costTolerance = 1e-9;
// Consecutive pivots without progress after which Bland's rule takes over;
// it cannot cycle, but is slow, so it waits until cycling is plausible.
constexpr int blandAfter = 50;

} // namespace

Lp::Lp(std::vector<double> rhs, std::vector<bool> atMost, double penalty)
    : rows_(static_cast<int>(rhs.size())), rhs_(std::move(rhs)), inv_(Inverse::of(rows_)) {
  auto r = static_cast<std::size_t>(rows_);
  basic_.resize(r);
  x_ = rhs_;
  y_.assign(r, 0.0);
  for (int i = 0; i < rows_; ++i) {
    bool most = atMost[static_cast<std::size_t>(i)];
    slack_.push_back(static_cast<int>(cost_.size()));
    // Slack of an "at most" row, surplus of an "at least" row.
    append(0, {{i, most ? 1.0 : -1.0}}, false, most ? i : -1);
    if (!most)
      append(penalty, {{i, 1.0}}, true, i);
    basic_[static_cast<std::size_t>(i)] = static_cast<int>(cost_.size()) - 1;
  }
  first_ = static_cast<int>(cost_.size());
  computeDuals();
}

int Lp::addColumn(double cost, const std::vector<Entry>& entries) {
  append(cost, entries, false, -1);
  return static_cast<int>(cost_.size()) - 1;
}

int Lp::addForbidden(double cost, const std::vector<Entry>& entries) {
  append(cost, entries, true, -1);
  return static_cast<int>(cost_.size()) - 1;
}

bool Lp::restart(std::vector<int> basis, Steps& steps) {
  std::unique_ptr<Inverse> inv = Inverse::of(rows_);
  if (!inv->rebuild(
          basis, [&](int j) { return column(j); }, steps))
    return false;
  // The dense inverse's rebuild leaves its cubic work to the caller.
  steps.spend(Inverse::firstWork(rows_) * rows_);
  std::vector<double> x = values(*inv);
  // Rounding noise below zero is zero; more is not a basis to start from.
  constexpr double feasibilityTolerance = 1e-9;
  if (std::any_of(x.begin(), x.end(), [](double v) { return v < -feasibilityTolerance; }))
    return false;
  for (int b : basic_)
    rowOf_[static_cast<std::size_t>(b)] = -1;
  basic_ = std::move(basis);
  for (std::size_t i = 0; i < basic_.size(); ++i)
    rowOf_[static_cast<std::size_t>(basic_[i])] = static_cast<int>(i);
  for (double& v : x)
    v = std::max(v, 0.0);
  x_ = std::move(x);
  inv_ = std::move(inv);
  computeDuals();
  return true;
}

void Lp::append(double cost, const std::vector<Entry>& entries, bool artificial, int row) {
  cost_.push_back(cost);
  entry_.insert(entry_.end(), entries.begin(), entries.end());
  start_.push_back(entry_.size());
  artificial_.push_back(artificial ? 1 : 0);
  rowOf_.push_back(row);
}

std::span<const Lp::Entry> Lp::column(int j) const {
  auto k = static_cast<std::size_t>(j);
  return {entry_.data() + start_[k], start_[k + 1] - start_[k]};
}

void Lp::computeDuals() {
  basicCost_.resize(basic_.size());
  for (std::size_t i = 0; i < basic_.size(); ++i)
    basicCost_[i] = cost_[static_cast<std::size_t>(basic_[i])];
  inv_->price(basicCost_, y_);
}

int Lp::entering(bool bland) const {
  // Read through locals, which the compiler then keeps in registers across
  // the columns: this loop is most of the simplex method's work.
  const double* cost = cost_.data();
  const double* y = y_.data();
  const Entry* entry = entry_.data();
  const std::size_t* start = start_.data();
  const int* rowOf = rowOf_.data();
  const char* artificial = artificial_.data();
  int best = -1;
  double bestD = -costTolerance;
  for (std::size_t j = 0, n = cost_.size(); j < n; ++j) {
    if (rowOf[j] >= 0 || artificial[j])
      continue;
    double d = cost[j];
    for (const Entry *e = entry + start[j], *end = entry + start[j + 1]; e != end; ++e)
      d -= y[static_cast<std::size_t>(e->row)] * e->value;
    if (d < bestD) {
      best = static_cast<int>(j);
      if (bland)
        return best;
      bestD = d;
    }
  }
  return best;
}

bool Lp::solve(Steps& steps) {
  auto r = static_cast<std::size_t>(rows_);
  std::vector<double> alpha(r);
  int stalled = 0;
  for (;;) {
    if (!steps.spend(inv_->work() + static_cast<std::int64_t>(entry_.size())))
      return false;
    int q = entering(stalled >= blandAfter);
    if (q < 0)
      return true;
    inv_->solve(column(q), alpha);
    int p = -1;
    double ratio = 0;
    for (std::size_t i = 0; i < r; ++i) {
      if (alpha[i] <= pivotTolerance)
        continue;
      double t = x_[i] / alpha[i];
      bool better = p < 0 || t < ratio;
      if (!better && t == ratio) {
        // Among ties an artificial leaves first, then the larger pivot.
        bool a = artificial_[static_cast<std::size_t>(basic_[i])];
        bool b = artificial_[static_cast<std::size_t>(basic_[static_cast<std::size_t>(p)])];
        better = (a && !b) || (a == b && alpha[i] > alpha[static_cast<std::size_t>(p)]);
      }
      if (better) {
        p = static_cast<int>(i);
        ratio = t;
      }
    }
    // With costs and values that cannot go below zero the objective is
    // bounded, so no pivot row means the entering column is rounding noise.
    if (p < 0)
      return true;
    auto pr = static_cast<std::size_t>(p);
    stalled = ratio <= 0 ? stalled + 1 : 0;
    for (std::size_t i = 0; i < r; ++i)
      if (i != pr) {
        x_[i] -= ratio * alpha[i];
        if (x_[i] < 0)
          x_[i] = 0;
      }
    x_[pr] = ratio;
    inv_->pivot(pr, alpha);
    rowOf_[static_cast<std::size_t>(basic_[pr])] = -1;
    basic_[pr] = q;
    rowOf_[static_cast<std::size_t>(q)] = p;
    if (inv_->stale())
      refactor(steps);
    computeDuals();
  }
}

void Lp::refactor(Steps& steps) {
  // Keeps the updated inverse rather than a broken one.
  if (!inv_->rebuild(
          basic_, [&](int j) { return column(j); }, steps))
    return;
  for (std::size_t i = 0; i < basic_.size(); ++i)
    rowOf_[static_cast<std::size_t>(basic_[i])] = static_cast<int>(i);
  x_ = values(*inv_);
  for (double& v : x_)
    v = std::max(v, 0.0);
}

std::vector<double> Lp::values(const Inverse& inv) const {
  std::vector<Entry> rhs;
  for (int k = 0; k < rows_; ++k)
    rhs.push_back({k, rhs_[static_cast<std::size_t>(k)]});
  std::vector<double> x(rhs_.size());
  inv.solve(rhs, x);
  return x;
}

double Lp::objective() const {
  double z = 0;
  for (std::size_t i = 0; i < basic_.size(); ++i)
    z += cost_[static_cast<std::size_t>(basic_[i])] * x_[i];
  return z;
}

double Lp::value(int column) const {
  int row = rowOf_[static_cast<std::size_t>(column)];
  return row < 0 ? 0 : x_[static_cast<std::size_t>(row)];
}

bool Lp::artificial() const {
  // A start left in the basis at a value this small is rounding noise.
  constexpr double feasibilityTolerance = 1e-7;
  for (std::size_t i = 0; i < basic_.size(); ++i)
    if (artificial_[static_cast<std::size_t>(basic_[i])] && x_[i] > feasibilityTolerance)
      return true;
  return false;
}

} // namespace qz::solver

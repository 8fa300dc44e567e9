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
// Smaller pivots than this are rounding noise of a zero and would blow up
// the basis inverse.
constexpr double pivotTolerance = 1e-9;
// Consecutive pivots without progress after which Bland's rule takes over;
// it cannot cycle, but is slow, so it waits until cycling is plausible.
constexpr int blandAfter = 50;
// Pivots between two rebuilds of the basis inverse, at least: often enough
// that the product updates do not drift, rarely enough that the rebuild
// (cubic in the rows) stays a small part of the work. A master of more
// rows waits as many pivots as it has rows, so a rebuild costs about what
// the pivots between two cost, and the steps they count keep measuring
// the work.
constexpr int refactorEvery = 100;
// Rows from which the prices are updated along each pivot rather than
// recomputed: the recomputing reads the whole inverse, a third of the
// method's work on a master of hundreds of rows, while a workshop code's
// few dozen rows recompute them cheaply and free of the update's drift.
constexpr int updateFrom = 64;

} // namespace

Lp::Lp(std::vector<double> rhs, std::vector<bool> atMost, double penalty)
    : rows_(static_cast<int>(rhs.size())), rhs_(std::move(rhs)) {
  auto r = static_cast<std::size_t>(rows_);
  inv_.assign(r * r, 0.0);
  basic_.resize(r);
  x_ = rhs_;
  y_.assign(r, 0.0);
  for (int i = 0; i < rows_; ++i) {
    bool most = atMost[static_cast<std::size_t>(i)];
    // Slack of an "at most" row, surplus of an "at least" row.
    append(0, {{i, most ? 1.0 : -1.0}}, false, most ? i : -1);
    if (!most)
      append(penalty, {{i, 1.0}}, true, i);
    basic_[static_cast<std::size_t>(i)] = static_cast<int>(cost_.size()) - 1;
    inv_[static_cast<std::size_t>(i) * r + static_cast<std::size_t>(i)] = 1.0;
  }
  first_ = static_cast<int>(cost_.size());
  computeDuals();
}

int Lp::addColumn(double cost, const std::vector<Entry>& entries) {
  append(cost, entries, false, -1);
  return static_cast<int>(cost_.size()) - 1;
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
  auto r = static_cast<std::size_t>(rows_);
  for (std::size_t k = 0; k < r; ++k)
    y_[k] = 0;
  for (std::size_t i = 0; i < r; ++i) {
    double c = cost_[static_cast<std::size_t>(basic_[i])];
    if (c == 0)
      continue;
    const double* row = &inv_[i * r];
    for (std::size_t k = 0; k < r; ++k)
      y_[k] += c * row[k];
  }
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
    if (!steps.spend(static_cast<std::int64_t>(r * r + entry_.size())))
      return false;
    int q = entering(stalled >= blandAfter);
    if (q < 0)
      return true;
    double reduced = cost_[static_cast<std::size_t>(q)];
    for (const Entry& e : column(q))
      reduced -= y_[static_cast<std::size_t>(e.row)] * e.value;
    for (std::size_t i = 0; i < r; ++i) {
      double a = 0;
      for (const Entry& e : column(q))
        a += inv_[i * r + static_cast<std::size_t>(e.row)] * e.value;
      alpha[i] = a;
    }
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
    double* pivotRow = &inv_[pr * r];
    double scaleBy = 1.0 / alpha[pr];
    for (std::size_t k = 0; k < r; ++k)
      pivotRow[k] *= scaleBy;
    for (std::size_t i = 0; i < r; ++i) {
      if (i == pr || alpha[i] == 0)
        continue;
      double* row = &inv_[i * r];
      double f = alpha[i];
      for (std::size_t k = 0; k < r; ++k)
        row[k] -= f * pivotRow[k];
    }
    rowOf_[static_cast<std::size_t>(basic_[pr])] = -1;
    basic_[pr] = q;
    rowOf_[static_cast<std::size_t>(q)] = p;
    bool rebuilt = ++sinceRefactor_ >= std::max(refactorEvery, rows_);
    if (rebuilt)
      refactor();
    if (rebuilt || rows_ < updateFrom)
      computeDuals();
    else // along the new inverse's pivot row, by the entering column's reduced cost
      for (std::size_t k = 0; k < r; ++k)
        y_[k] += reduced * pivotRow[k];
  }
}

void Lp::refactor() {
  sinceRefactor_ = 0;
  auto r = static_cast<std::size_t>(rows_);
  // Gauss-Jordan on [B | I] with partial pivoting.
  std::vector<double> b(r * r, 0.0), inv(r * r, 0.0);
  for (std::size_t i = 0; i < r; ++i) {
    for (const Entry& e : column(basic_[i]))
      b[static_cast<std::size_t>(e.row) * r + i] = e.value;
    inv[i * r + i] = 1.0;
  }
  for (std::size_t c = 0; c < r; ++c) {
    std::size_t best = c;
    for (std::size_t i = c + 1; i < r; ++i)
      if (std::fabs(b[i * r + c]) > std::fabs(b[best * r + c]))
        best = i;
    if (std::fabs(b[best * r + c]) <= pivotTolerance)
      return; // keep the updated inverse rather than a broken one
    if (best != c)
      for (std::size_t k = 0; k < r; ++k) {
        std::swap(b[best * r + k], b[c * r + k]);
        std::swap(inv[best * r + k], inv[c * r + k]);
      }
    double f = 1.0 / b[c * r + c];
    for (std::size_t k = 0; k < r; ++k) {
      b[c * r + k] *= f;
      inv[c * r + k] *= f;
    }
    for (std::size_t i = 0; i < r; ++i) {
      double g = b[i * r + c];
      if (i == c || g == 0)
        continue;
      for (std::size_t k = 0; k < r; ++k) {
        b[i * r + k] -= g * b[c * r + k];
        inv[i * r + k] -= g * inv[c * r + k];
      }
    }
  }
  inv_ = std::move(inv);
  for (std::size_t i = 0; i < r; ++i) {
    double v = 0;
    for (std::size_t k = 0; k < r; ++k)
      v += inv_[i * r + k] * rhs_[k];
    x_[i] = v < 0 ? 0 : v;
  }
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

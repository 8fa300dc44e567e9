#include "inverse.hpp"

#include <algorithm>
#include <cmath>

namespace qz::solver {

namespace {

// Pivots between two rebuilds, at least: often enough that the updates do
// not drift, rarely enough that the rebuild stays a small part of the work.
// A dense inverse of more rows waits as many pivots as it has rows, so its
// cubic rebuild costs about what the pivots between two cost.
constexpr int refactorEvery = 100;
// Rows from which the eta file is kept: a profile code's few dozen rows
// stay dense, and so do their plans.
constexpr int etasFrom = 64;
// A pivot the triangular order picks is kept while at least this share of
// the largest the column offers, as stable as the largest itself would be
// for counts of a few dozen pieces.
constexpr double stableShare = 0.01;
// Steps an eta entry costs each time it is read: at scattered places, it
// takes about twice the time of a dense inverse's entries read in order.
constexpr std::size_t scattered = 2;
// An eta entry this small is the rounding noise of a zero; keeping it
// would only spread work over the rows.
constexpr double dropTolerance = 1e-13;

class Dense final : public Inverse {
public:
  explicit Dense(int rows) : r_(static_cast<std::size_t>(rows)), inv_(r_ * r_, 0.0) {
    for (std::size_t i = 0; i < r_; ++i)
      inv_[i * r_ + i] = 1.0;
  }

  std::int64_t work() const override { return static_cast<std::int64_t>(r_ * r_); }

  void solve(std::span<const Entry> column, std::vector<double>& alpha) const override {
    for (std::size_t i = 0; i < r_; ++i) {
      double a = 0;
      for (const Entry& e : column)
        a += inv_[i * r_ + static_cast<std::size_t>(e.row)] * e.value;
      alpha[i] = a;
    }
  }

  void price(const std::vector<double>& cost, std::vector<double>& y) const override {
    std::fill(y.begin(), y.end(), 0.0);
    for (std::size_t i = 0; i < r_; ++i) {
      double c = cost[i];
      if (c == 0)
        continue;
      const double* row = &inv_[i * r_];
      for (std::size_t k = 0; k < r_; ++k)
        y[k] += c * row[k];
    }
  }

  void pivot(std::size_t p, const std::vector<double>& alpha) override {
    double* pivotRow = &inv_[p * r_];
    double scaleBy = 1.0 / alpha[p];
    for (std::size_t k = 0; k < r_; ++k)
      pivotRow[k] *= scaleBy;
    for (std::size_t i = 0; i < r_; ++i) {
      if (i == p || alpha[i] == 0)
        continue;
      double* row = &inv_[i * r_];
      double f = alpha[i];
      for (std::size_t k = 0; k < r_; ++k)
        row[k] -= f * pivotRow[k];
    }
    ++pivots_;
  }

  bool stale() const override { return pivots_ >= std::max(refactorEvery, static_cast<int>(r_)); }

  // Gauss-Jordan on [B | I] with partial pivoting; the columns keep their
  // positions. Its work is counted in the pivots' (see stale).
  bool rebuild(std::vector<int>& basic, const Columns& columns, Steps&) override {
    pivots_ = 0;
    std::size_t r = r_;
    std::vector<double> b(r * r, 0.0), inv(r * r, 0.0);
    for (std::size_t i = 0; i < r; ++i) {
      for (const Entry& e : columns(basic[i]))
        b[static_cast<std::size_t>(e.row) * r + i] = e.value;
      inv[i * r + i] = 1.0;
    }
    for (std::size_t c = 0; c < r; ++c) {
      std::size_t best = c;
      for (std::size_t i = c + 1; i < r; ++i)
        if (std::fabs(b[i * r + c]) > std::fabs(b[best * r + c]))
          best = i;
      if (std::fabs(b[best * r + c]) <= pivotTolerance)
        return false;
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
    return true;
  }

private:
  std::size_t r_;
  std::vector<double> inv_; // row-major r_ x r_
  int pivots_ = 0;
};

// One pivot of an eta file: the identity but for the column at p.
struct Eta {
  std::size_t p;   // the position it entered at
  double pivot;    // alpha there
  std::size_t end; // its other entries end here in entries, the last eta's begin
};
// The etas one after another: the pivot's position and value of each, and
// its other entries in one vector.
struct File {
  std::vector<Eta> etas;
  std::vector<Entry> entries; // per eta its alpha off the pivot, by position

  // The eta of a column solved into alpha that enters at position p.
  void push(std::size_t p, const std::vector<double>& alpha) {
    for (std::size_t i = 0; i < alpha.size(); ++i)
      if (i != p && std::fabs(alpha[i]) > dropTolerance)
        entries.push_back({static_cast<int>(i), alpha[i]});
    etas.push_back({p, alpha[p], entries.size()});
  }

  // x becomes the file times x.
  void apply(std::vector<double>& x) const {
    std::size_t from = 0;
    for (const Eta& eta : etas) {
      double t = x[eta.p];
      if (t != 0) {
        t /= eta.pivot;
        x[eta.p] = t;
        for (std::size_t k = from; k < eta.end; ++k)
          x[static_cast<std::size_t>(entries[k].row)] -= entries[k].value * t;
      }
      from = eta.end;
    }
  }
};

// An eta file built anew from basic columns: pivots them in one by one from
// the identity. Columns of one entry go first, at their own row: their etas
// only scale it. The others follow in triangular order while there is one,
// each at a row that no column still to come has an entry in, so the file
// only scales it and its eta is the column itself; where there is none, the
// next goes where it is largest among the rows still free.
class Rebuild {
public:
  Rebuild(std::size_t rows, const Inverse::Columns& columns, Steps& steps)
      : placed(rows, -1), r_(rows), columns_(columns), steps_(steps), scale_(rows, 1.0),
        spreads_(rows, 0), users_(rows), count_(rows, 0), x_(rows, 0.0) {}

  // False where the columns are singular.
  bool run(const std::vector<int>& basic) {
    placeUnits(basic);
    countUsers();
    for (std::size_t left = rest_.size(); left > 0; --left)
      if (!put(next()))
        return false;
    return true;
  }

  File file;
  std::vector<int> placed; // per position, its column

private:
  // Columns of one entry at their own rows, while free; the others wait.
  void placeUnits(const std::vector<int>& basic) {
    for (int c : basic) {
      std::span<const Entry> column = columns_(c);
      auto row = static_cast<std::size_t>(column[0].row);
      if (column.size() > 1 || placed[row] >= 0) {
        rest_.push_back(c);
        continue;
      }
      placed[row] = c;
      scale_[row] = column[0].value;
      if (scale_[row] != 1)
        file.etas.push_back({row, scale_[row], file.entries.size()});
    }
    done_.assign(rest_.size(), 0);
  }

  void countUsers() {
    for (std::size_t k = 0; k < rest_.size(); ++k)
      for (const Entry& e : columns_(rest_[k]))
        if (auto row = static_cast<std::size_t>(e.row); placed[row] < 0) {
          users_[row].push_back(k);
          ++count_[row];
        }
    for (std::size_t row = 0; row < r_; ++row)
      if (count_[row] == 1)
        singles_.push_back(row);
  }

  // The next column of rest and the row no column to come uses that it is
  // to go to, or none (r_) where no such row is left.
  std::pair<std::size_t, std::size_t> next() {
    while (!singles_.empty()) {
      std::size_t row = singles_.back();
      singles_.pop_back();
      if (placed[row] < 0 && count_[row] == 1)
        for (std::size_t u : users_[row])
          if (!done_[u])
            return {u, row};
    }
    while (done_[first_])
      ++first_;
    return {first_, r_};
  }

  // Solves column k of rest through the file and pivots it in at row at,
  // or where it is largest; false where it is zero on every free row.
  bool put(std::pair<std::size_t, std::size_t> next) {
    auto [k, at] = next;
    std::span<const Entry> column = columns_(rest_[k]);
    solve(column);
    std::size_t largest = r_;
    for (std::size_t i : nonzero_)
      if (placed[i] < 0 && (largest == r_ || std::fabs(x_[i]) > std::fabs(x_[largest])))
        largest = i;
    if (largest == r_ || std::fabs(x_[largest]) <= pivotTolerance)
      return false;
    std::size_t p = at;
    if (p == r_ || std::fabs(x_[p]) < stableShare * std::fabs(x_[largest]))
      p = largest;
    placed[p] = rest_[k];
    done_[k] = 1;
    double pivot = x_[p];
    std::size_t begin = file.entries.size();
    x_[p] = 0;
    for (std::size_t i : nonzero_) {
      if (std::fabs(x_[i]) > dropTolerance)
        file.entries.push_back({static_cast<int>(i), x_[i]});
      x_[i] = 0;
    }
    nonzero_.clear();
    file.etas.push_back({p, pivot, file.entries.size()});
    if (file.entries.size() > begin)
      spreads_[p] = 1;
    else
      scale_[p] = pivot;
    for (const Entry& e : column)
      if (auto row = static_cast<std::size_t>(e.row); --count_[row] == 1)
        singles_.push_back(row);
    return true;
  }

  // x_ becomes the file times the column, nonzero_ where it may not be
  // zero: only scaled where no eta with entries off its pivot meets it.
  void solve(std::span<const Entry> column) {
    bool plain = std::none_of(column.begin(), column.end(), [&](const Entry& e) {
      return spreads_[static_cast<std::size_t>(e.row)];
    });
    for (const Entry& e : column) {
      auto row = static_cast<std::size_t>(e.row);
      x_[row] += plain ? e.value / scale_[row] : e.value;
      nonzero_.push_back(row);
    }
    if (!plain) {
      file.apply(x_);
      nonzero_.clear();
      for (std::size_t i = 0; i < r_; ++i)
        if (x_[i] != 0)
          nonzero_.push_back(i);
    }
    steps_.spend(static_cast<std::int64_t>(plain ? column.size()
                                                 : r_ + file.etas.size() + file.entries.size()));
  }

  std::size_t r_;
  const Inverse::Columns& columns_;
  Steps& steps_;
  // Per position, what its eta scales by where the eta has no entries off
  // its pivot, and whether it has some.
  std::vector<double> scale_;
  std::vector<char> spreads_;
  std::vector<int> rest_;  // the columns after those of one entry
  std::vector<char> done_; // per column of rest
  // Per free row, the columns of rest with an entry in it and how many of
  // them are still to come; rows with one.
  std::vector<std::vector<std::size_t>> users_;
  std::vector<int> count_;
  std::vector<std::size_t> singles_;
  std::size_t first_ = 0; // of rest, none before it still to come
  std::vector<double> x_;
  std::vector<std::size_t> nonzero_;
};

// The inverse as a product of elementary matrices, one per pivot since the
// identity: each the identity but for one column, kept as the solved
// entering column (alpha) and the position it entered at.
class Etas final : public Inverse {
public:
  explicit Etas(int rows) : r_(static_cast<std::size_t>(rows)) {}

  std::int64_t work() const override {
    return static_cast<std::int64_t>(r_ + file_.etas.size() + 2 * scattered * file_.entries.size());
  }

  void solve(std::span<const Entry> column, std::vector<double>& alpha) const override {
    std::fill(alpha.begin(), alpha.end(), 0.0);
    for (const Entry& e : column)
      alpha[static_cast<std::size_t>(e.row)] += e.value;
    file_.apply(alpha);
  }

  void price(const std::vector<double>& cost, std::vector<double>& y) const override {
    y = cost;
    std::size_t end = file_.entries.size();
    for (auto eta = file_.etas.rbegin(); eta != file_.etas.rend(); ++eta) {
      std::size_t from = eta + 1 == file_.etas.rend() ? 0 : (eta + 1)->end;
      double s = y[eta->p];
      for (std::size_t k = from; k < end; ++k)
        s -= file_.entries[k].value * y[static_cast<std::size_t>(file_.entries[k].row)];
      y[eta->p] = s / eta->pivot;
      end = from;
    }
  }

  void pivot(std::size_t p, const std::vector<double>& alpha) override {
    file_.push(p, alpha);
    ++pivots_;
  }

  // Also once the pivots' etas hold as many entries as the rebuilt file and
  // a column more: solving and pricing then take twice what they would.
  bool stale() const override {
    return pivots_ >= refactorEvery || file_.entries.size() > 2 * built_ + r_;
  }

  bool rebuild(std::vector<int>& basic, const Columns& columns, Steps& steps) override {
    Rebuild b(r_, columns, steps);
    if (!b.run(basic))
      return false;
    basic = std::move(b.placed);
    file_ = std::move(b.file);
    built_ = file_.entries.size();
    pivots_ = 0;
    return true;
  }

private:
  std::size_t r_;
  File file_;
  std::size_t built_ = 0; // entries of the file as rebuilt
  int pivots_ = 0;
};

} // namespace

std::int64_t Inverse::firstWork(int rows) {
  auto r = static_cast<std::int64_t>(rows);
  return rows < etasFrom ? r * r : r;
}

std::unique_ptr<Inverse> Inverse::of(int rows) {
  if (rows < etasFrom)
    return std::make_unique<Dense>(rows);
  return std::make_unique<Etas>(rows);
}

} // namespace qz::solver

// The inverse of a simplex basis, in the form that suits the master's size:
// a dense matrix for the few dozen rows of a profile code, where reading it
// whole is cheap and its rounding well known; a file of eta columns for
// hundreds or thousands of rows, whose cuts hold a few pieces each, so a
// column solved through the file touches a few of its entries instead of
// every one of the rows' square.
//
// Based on: G. B. Dantzig, W. Orchard-Hays, "The product form for the
// inverse in the simplex method" (1954).
#pragma once

#include "steps.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace qz::solver {

// Smaller pivots than this are rounding noise of a zero and would blow up
// the inverse.
inline constexpr double pivotTolerance = 1e-9;

// A nonzero of a sparse column.
struct Entry {
  int row = 0;
  double value = 0;
};

class Inverse {
public:
  using Columns = std::function<std::span<const Entry>(int)>;

  // The inverse of the identity basis of rows: dense below a size, the
  // eta file from it.
  static std::unique_ptr<Inverse> of(int rows);
  // The work of the first pivot from the identity, the least of any.
  static std::int64_t firstWork(int rows);

  virtual ~Inverse() = default;
  // Steps a pivot's solving and pricing take at the inverse's present size.
  virtual std::int64_t work() const = 0;
  // alpha, per position of the basis, becomes the inverse times the column.
  virtual void solve(std::span<const Entry> column, std::vector<double>& alpha) const = 0;
  // y, per row, becomes the basic columns' costs (per position) times the
  // inverse: the prices of the rows.
  virtual void price(const std::vector<double>& cost, std::vector<double>& y) const = 0;
  // The column solved into alpha enters the basis at position p.
  virtual void pivot(std::size_t p, const std::vector<double>& alpha) = 0;
  // Whether the pivots since the last rebuild call for the next.
  virtual bool stale() const = 0;
  // Rebuilds the inverse from the basic columns (basic: per position the
  // column), which it may move to other positions; false, with the inverse
  // as it was, where they are singular.
  virtual bool rebuild(std::vector<int>& basic, const Columns& columns, Steps& steps) = 0;
};

} // namespace qz::solver

// A small revised simplex method for the restricted master problem of
// column generation: minimise c x over x >= 0 with rows "at least" or "at
// most" a right-hand side. The basis inverse is kept dense, which suits the
// few dozen rows of a profile code, and rebuilt from the basis now and then
// so rounding errors do not pile up.
//
// Based on: G. B. Dantzig, A. Orden, P. Wolfe, "The generalized simplex
// method for minimizing a linear form under linear inequality restraints"
// (1955); R. G. Bland, "New finite pivoting rules for the simplex method"
// (1977), used while pivots make no progress.
#pragma once

#include "inverse.hpp"
#include "steps.hpp"

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace qz::solver {

class Lp {
public:
  using Entry = solver::Entry;

  // atMost[i]: row i is "at most rhs[i]", else "at least". penalty: the cost
  // of the artificial start of each "at least" row; it must exceed the cost
  // of covering that row with real columns.
  Lp(std::vector<double> rhs, std::vector<bool> atMost, double penalty);

  int addColumn(double cost, const std::vector<Entry>& entries);
  // A column that may start in the basis but never enters it, like the
  // artificial starts: one a branch forbids, leaving its parent's basis
  // feasible at a cost that drives it out.
  int addForbidden(double cost, const std::vector<Entry>& entries);

  // Runs the simplex method from the current basis; false when the steps ran
  // out first (the basis is then feasible but perhaps not optimal).
  bool solve(Steps& steps);

  double objective() const;
  double value(int column) const;
  // The row prices of the current basis: >= 0 for "at least" rows, <= 0 for
  // "at most" rows at optimality.
  const std::vector<double>& duals() const { return y_; }
  // Whether an artificial start is still in use, i.e. the columns so far do
  // not cover the rows.
  bool artificial() const;
  int columns() const { return static_cast<int>(cost_.size()) - first_; }

  // Per position of the basis, its column.
  const std::vector<int>& basis() const { return basic_; }
  // Row i's slack or surplus, and the artificial start of an "at least" row.
  int slack(int row) const { return slack_[static_cast<std::size_t>(row)]; }
  int start(int row) const { return slack(row) + 1; }
  // Makes the columns, one per row, the basis; false, with the basis as it
  // was, where they are singular or their values not all at least zero.
  bool restart(std::vector<int> basis, Steps& steps);

private:
  void refactor(Steps& steps);
  // The basic columns' values that the inverse gives.
  std::vector<double> values(const Inverse& inv) const;
  void computeDuals();
  int entering(bool bland) const;
  void append(double cost, const std::vector<Entry>& entries, bool artificial, int row);
  std::span<const Entry> column(int j) const;

  int rows_;
  std::vector<double> rhs_;
  std::vector<double> cost_;
  // Every column's entries one after another: pricing reads them all on
  // every pivot, in order.
  std::vector<Entry> entry_;
  std::vector<std::size_t> start_{0}; // per column its first entry, and the end
  std::vector<char> artificial_;      // per column
  std::vector<int> basic_;            // per row, the column basic in it
  std::vector<int> rowOf_;            // per column, its row in the basis or -1
  std::vector<int> slack_;            // per row
  std::unique_ptr<Inverse> inv_;      // of the basis
  std::vector<double> x_;             // values of the basic columns
  std::vector<double> y_;
  std::vector<double> basicCost_; // per row, the cost of the column basic in it
  int first_ = 0;                 // index of the first column added by addColumn
};

} // namespace qz::solver

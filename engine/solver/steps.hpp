// The solver's measure of work. Every unit counts its inner operations here
// instead of looking at a clock, so one input gives one plan on every
// machine and in both builds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

namespace qz::solver {

class Steps {
public:
  // every: how many steps pass between two calls of tick.
  explicit Steps(std::int64_t limit, std::int64_t every = 0,
                 std::function<void(std::int64_t)> tick = {})
      : limit_(limit), every_(every), next_(every), tick_(std::move(tick)) {}

  // Counts n steps; false once the budget is spent.
  bool spend(std::int64_t n) {
    done_ += n;
    if (tick_ && done_ >= next_) {
      next_ = done_ + every_;
      tick_(done_);
    }
    return done_ <= limit_;
  }
  // Counts n steps of one each, up to the first that finds the budget spent:
  // the count n calls of spend(1) leave when the caller stops at a false.
  bool spendEach(std::int64_t n) {
    if (tick_) {
      while (n-- > 0)
        if (!spend(1))
          return false;
      return true;
    }
    if (n <= limit_ - done_) {
      done_ += n;
      return true;
    }
    done_ = std::max(done_, limit_) + 1;
    return false;
  }
  bool spent() const { return done_ > limit_; }
  // Runs work on a budget of its own of limit steps, and counts here what it
  // spent: for a part that must not take all of the rest's steps.
  template <class Work> auto within(std::int64_t limit, Work&& work) {
    Steps share(limit);
    auto result = work(share);
    spend(share.done());
    return result;
  }
  // Raises the budget by n steps: for work that comes on top of what the
  // budget was meant for.
  void grant(std::int64_t n) { limit_ += n; }
  std::int64_t done() const { return done_; }
  std::int64_t limit() const { return limit_; }

private:
  std::int64_t limit_, every_, next_, done_ = 0;
  std::function<void(std::int64_t)> tick_;
};

} // namespace qz::solver

// Sums of lengths over many bars leave the int64 range only for absurd stock
// lengths; there they stop at its end instead of wrapping.
#pragma once

#include "engine.hpp"

#include <limits>

namespace qz {

inline units plus(units a, units b) {
  units sum;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<units>::max() : sum;
}

inline units times(std::int64_t a, units b) {
  units product;
  return __builtin_mul_overflow(a, b, &product) ? std::numeric_limits<units>::max() : product;
}

} // namespace qz

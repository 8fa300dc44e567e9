/*
 * Finds the fewest digits that read back as a double, then places the point among them. decimal
 * deals with NaN, zero, the sign and infinity first, so shortest sees only finite positive values.
 */
#include "decimal.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qz {

namespace {

struct Digits {
  std::string s; // significant digits, no trailing zeros
  int n = 0;     // the value is 0.s times 10^n
};

// The fewest significant digits that read back as v (v finite, positive).
Digits shortest(double v) {
  char buf[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    if (std::strtod(buf, nullptr) == v || precision == 17)
      break;
  }
  std::string text = buf;
  std::size_t e = text.find('e');
  Digits d;
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.')
      d.s += text[i];
  while (d.s.size() > 1 && d.s.back() == '0')
    d.s.pop_back();
  // %e puts one digit before the point and Digits none, hence the + 1: 1000.5 prints as 1.0005e+03
  // and gives s = 10005, n = 4.
  d.n = std::atoi(text.c_str() + e + 1) + 1;
  return d;
}

std::string exponent(int e) { return (e < 0 ? "e-" : "e+") + std::to_string(std::abs(e)); }

} // namespace

std::string decimal(double v) {
  if (std::isnan(v))
    return "NaN";
  // Negative zero compares equal too, and so loses its sign.
  if (v == 0)
    return "0";
  if (v < 0)
    return "-" + decimal(-v);
  if (std::isinf(v))
    return "Infinity";
  Digits d = shortest(v);
  int k = static_cast<int>(d.s.size()), n = d.n;
  if (k <= n && n <= 21)
    return d.s + std::string(n - k, '0');
  if (0 < n && n <= 21)
    return d.s.substr(0, n) + "." + d.s.substr(n);
  // 0.05 has s = 5 and n = -1: one zero goes between the point and the digit.
  if (-6 < n && n <= 0)
    return "0." + std::string(-n, '0') + d.s;
  std::string head = k == 1 ? d.s : d.s.substr(0, 1) + "." + d.s.substr(1);
  return head + exponent(n - 1);
}

} // namespace qz

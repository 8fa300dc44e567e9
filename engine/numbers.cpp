// Reading numbers from typed text, rounding and the safe-integer range.
#include "blanks.hpp"
#include "engine.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace qz {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double maxSafe = 9007199254740991.0;

bool digit(char c) { return c >= '0' && c <= '9'; }

int baseOf(char prefix) {
  switch (prefix) {
  case 'x':
  case 'X':
    return 16;
  case 'o':
  case 'O':
    return 8;
  case 'b':
  case 'B':
    return 2;
  default:
    return 0;
  }
}

int digitValue(char c) {
  if (digit(c))
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return 99;
}

// "0x", "0o" or "0b" and at least one digit of that base; the value is
// rounded to the nearest double by handing the bits to strtod as hex.
double otherBase(std::string_view t, int base) {
  std::string_view digits = t.substr(2);
  if (digits.empty())
    return nan;
  int bits = base == 16 ? 4 : base == 8 ? 3 : 1;
  std::string binary;
  binary.reserve(digits.size() * bits);
  for (char c : digits) {
    int v = digitValue(c);
    if (v >= base)
      return nan;
    for (int k = bits - 1; k >= 0; --k)
      binary += static_cast<char>('0' + ((v >> k) & 1));
  }
  std::string hex = "0x";
  std::size_t lead = (4 - binary.size() % 4) % 4;
  binary.insert(0, lead, '0');
  for (std::size_t i = 0; i < binary.size(); i += 4) {
    int nibble = 0;
    for (std::size_t k = i; k < i + 4; ++k)
      nibble = nibble * 2 + (binary[k] - '0');
    hex += "0123456789abcdef"[nibble];
  }
  return std::strtod(hex.c_str(), nullptr);
}

// Optional sign, digits with at most one point and a digit on some side of
// it, optional exponent.
bool decimalForm(std::string_view t) {
  std::size_t i = 0, n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-'))
    ++i;
  std::size_t digits = 0;
  while (i < n && digit(t[i]))
    ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && digit(t[i]))
      ++i, ++digits;
  }
  if (digits == 0)
    return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-'))
      ++i;
    std::size_t exp = 0;
    while (i < n && digit(t[i]))
      ++i, ++exp;
    if (exp == 0)
      return false;
  }
  return i == n;
}

// A decimal of at most 15 digits without exponent is a whole number of its
// last place over that place's power of ten, both exact as doubles, so one
// division rounds as strtod does; the page's engine has only a slow,
// software long double for strtod. Takes a text of decimalForm.
std::optional<double> shortDecimal(std::string_view t) {
  static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  bool negative = t[0] == '-';
  if (t[0] == '+' || t[0] == '-')
    ++i;
  std::int64_t whole = 0;
  int digits = 0, places = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    if (t[i] == '.') {
      point = true;
      continue;
    }
    if (!digit(t[i]) || ++digits > 15)
      return std::nullopt;
    whole = whole * 10 + (t[i] - '0');
    places += point;
  }
  double v = static_cast<double>(whole) / powers[places];
  return negative ? -v : v;
}

} // namespace

double num(std::string_view text) {
  std::string t(trim(text));
  if (auto comma = t.find(','); comma != std::string::npos)
    t[comma] = '.';
  if (t.empty())
    return 0;
  if (t == "Infinity" || t == "+Infinity")
    return std::numeric_limits<double>::infinity();
  if (t == "-Infinity")
    return -std::numeric_limits<double>::infinity();
  if (t.size() > 1 && t[0] == '0' && baseOf(t[1]))
    return otherBase(t, baseOf(t[1]));
  if (!decimalForm(t))
    return nan;
  if (std::optional<double> v = shortDecimal(t))
    return *v;
  return std::strtod(t.c_str(), nullptr);
}

double round(double v) {
  double whole = std::floor(v);
  return v - whole >= 0.5 ? whole + 1 : whole;
}

double scale(std::string_view text) { return round(num(text) * unit); }

double mm(double u) { return round(u) / unit; }

bool safe(double v) { return std::isfinite(v) && std::floor(v) == v && std::fabs(v) <= maxSafe; }

} // namespace qz

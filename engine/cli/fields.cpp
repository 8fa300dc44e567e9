#include "fields.hpp"

#include <cmath>
#include <cstdlib>

namespace qz::cli {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

std::size_t digits(std::string_view t, std::size_t i) {
  while (i < t.size() && digit(t[i]))
    ++i;
  return i;
}

// "-"? digits ("." digits)? or "-"? "." digits, then (e|E) (+|-)? digits optionally.
bool validFloat(std::string_view t) {
  std::size_t i = t.size() > 0 && t[0] == '-' ? 1 : 0;
  std::size_t whole = digits(t, i);
  bool any = whole > i;
  i = whole;
  if (i < t.size() && t[i] == '.') {
    std::size_t fraction = digits(t, i + 1);
    if (fraction == i + 1)
      return false;
    any = true;
    i = fraction;
  }
  if (!any)
    return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
      ++i;
    std::size_t exponent = digits(t, i);
    if (exponent == i)
      return false;
    i = exponent;
  }
  return i == t.size();
}

} // namespace

std::string textField(std::string text) {
  std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
  return text;
}

std::string numberField(std::string text) {
  // Browsers also refuse what reads as infinite.
  return validFloat(text) && std::isfinite(std::strtod(text.c_str(), nullptr)) ? text : "";
}

std::string angleField(const std::string& text) {
  return text == "45" || text == "90" ? text : "90";
}

} // namespace qz::cli

// Reads the browser's upper case of every code point (from upper.mjs) on
// standard input and compares ICU's. Where the code point or its upper case
// is unknown to this ICU the two differ by Unicode version, not by rule, and
// the code point is left out.
#include "text.hpp"
#include "utf8.hpp"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unicode/uchar.h>

namespace {

std::string utf8(char32_t c) {
  std::string s;
  qz::appendUtf8(s, c);
  return s;
}

} // namespace

int main() {
  std::string line;
  long checked = 0, unknown = 0, wrong = 0;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string hex;
    in >> hex;
    auto c = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
    std::string expected;
    bool known = u_charType(static_cast<UChar32>(c)) != U_UNASSIGNED;
    while (in >> hex) {
      auto up = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
      known = known && u_charType(static_cast<UChar32>(up)) != U_UNASSIGNED;
      expected += utf8(up);
    }
    if (!known) {
      ++unknown;
      continue;
    }
    ++checked;
    if (qz::text::upper(utf8(c)) != expected && ++wrong <= 20)
      std::printf("U+%04X: upper case differs from the browser's\n", static_cast<unsigned>(c));
  }
  std::printf("%ld code points compared, %ld unknown to this ICU left out, %ld differ\n", checked,
              unknown, wrong);
  // Every code point but the surrogates must have come through.
  return wrong == 0 && checked + unknown == 0x110000 - 0x800 ? 0 : 1;
}

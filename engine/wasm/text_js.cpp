// The text operations in the page: the script passes the browser's own
// String.prototype.toUpperCase and Intl.Collator().compare as imports, so the
// engine upper-cases and sorts exactly as the page around it does.
#include "text.hpp"

#include <cstdint>

extern "C" {
// Writes the upper-case form of the UTF-8 text [s, s+n) to [out, out+cap) and
// returns its length; returns the negated room it needs when cap is too small.
__attribute__((import_module("env"), import_name("upper"))) std::int32_t
jsUpper(const char* s, std::uint32_t n, char* out, std::uint32_t cap);

__attribute__((import_module("env"), import_name("collate"))) std::int32_t
jsCollate(const char* a, std::uint32_t an, const char* b, std::uint32_t bn);
}

namespace qz::text {

// Only texts beyond ASCII come here: upperTrimmed maps plain ASCII itself.
std::string upper(std::string_view utf8) {
  // No character grows to more than three times its UTF-8 length.
  std::string out(utf8.size() * 3, '\0');
  for (;;) {
    std::int32_t n = jsUpper(utf8.data(), static_cast<std::uint32_t>(utf8.size()), out.data(),
                             static_cast<std::uint32_t>(out.size()));
    if (n >= 0) {
      out.resize(static_cast<std::size_t>(n));
      return out;
    }
    out.resize(static_cast<std::size_t>(-n));
  }
}

int collate(std::string_view a, std::string_view b) {
  if (a == b)
    return 0;
  return jsCollate(a.data(), static_cast<std::uint32_t>(a.size()), b.data(),
                   static_cast<std::uint32_t>(b.size()));
}

} // namespace qz::text

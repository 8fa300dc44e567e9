#include "casing.hpp"

#include "blanks.hpp"
#include "text.hpp"

namespace qz {

std::string upperTrimmed(std::string_view text) {
  std::string_view t = trim(text);
  std::string out(t);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return text::upper(t);
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

} // namespace qz

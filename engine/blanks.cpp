#include "blanks.hpp"

namespace qz {

namespace {

bool space(char32_t c) {
  switch (c) {
  case 0x09:
  case 0x0A:
  case 0x0B:
  case 0x0C:
  case 0x0D:
  case 0x20:
  case 0xA0:
  case 0x1680:
  case 0x2028:
  case 0x2029:
  case 0x202F:
  case 0x205F:
  case 0x3000:
  case 0xFEFF:
    return true;
  default:
    return c >= 0x2000 && c <= 0x200A;
  }
}

unsigned char byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// Length of the space character that starts at i, or 0.
std::size_t spaceAt(std::string_view s, std::size_t i) {
  unsigned char b = byte(s, i);
  if (b < 0x80)
    return space(b) ? 1 : 0;
  std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (len < 2 || len > 3 || i + len > s.size())
    return 0; // no space lies outside the first three bytes' range
  char32_t c = b & (len == 2 ? 0x1F : 0x0F);
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(s, i + k) & 0xC0) != 0x80)
      return 0;
    c = (c << 6) | (byte(s, i + k) & 0x3F);
  }
  return space(c) ? len : 0;
}

// Length of the space character that ends just before end, or 0.
std::size_t spaceBefore(std::string_view s, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((byte(s, start) & 0xC0) != 0x80)
      break;
  }
  std::size_t len = spaceAt(s, start);
  return start + len == end ? len : 0;
}

} // namespace

std::string_view trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end) {
    std::size_t len = spaceAt(text.substr(0, end), begin);
    if (len == 0)
      break;
    begin += len;
  }
  while (end > begin) {
    std::size_t len = spaceBefore(text.substr(begin, end - begin), end - begin);
    if (len == 0)
      break;
    end -= len;
  }
  return text.substr(begin, end - begin);
}

} // namespace qz

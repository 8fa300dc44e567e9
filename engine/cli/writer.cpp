#include "writer.hpp"

#include <algorithm>
#include <charconv>

namespace qz::cli {

void Writer::separate() {
  if (!afterKey_ && !first_)
    out_ += ',';
  afterKey_ = first_ = false;
}

Writer& Writer::open(char bracket) {
  separate();
  out_ += bracket;
  first_ = true;
  return *this;
}

Writer& Writer::close(char bracket) {
  out_ += bracket == '{' ? '}' : ']';
  first_ = false;
  return *this;
}

// Names are the plan's own, with nothing to escape.
Writer& Writer::key(std::string_view name) {
  separate();
  out_ += '"';
  out_ += name;
  out_ += "\":";
  afterKey_ = true;
  return *this;
}

// Texts are valid UTF-8 by the time they are written, so only the quote, the
// backslash and the control characters need escapes; runs of other bytes go
// as they are.
Writer& Writer::value(std::string_view text) {
  separate();
  out_ += '"';
  auto plain = [](char c) {
    return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
  };
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p != end;) {
    const char* run = std::find_if_not(p, end, plain);
    out_.append(p, run);
    if (run == end)
      break;
    escape(*run);
    p = run + 1;
  }
  out_ += '"';
  return *this;
}

void Writer::escape(char c) {
  switch (c) {
  case '"':
    out_ += "\\\"";
    break;
  case '\\':
    out_ += "\\\\";
    break;
  case '\b':
    out_ += "\\b";
    break;
  case '\f':
    out_ += "\\f";
    break;
  case '\n':
    out_ += "\\n";
    break;
  case '\r':
    out_ += "\\r";
    break;
  case '\t':
    out_ += "\\t";
    break;
  default: {
    static constexpr char hex[] = "0123456789abcdef";
    out_ += "\\u00";
    out_ += hex[(c >> 4) & 0xF];
    out_ += hex[c & 0xF];
  }
  }
}

Writer& Writer::value(std::int64_t number) {
  separate();
  char digits[24];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  return *this;
}

Writer& Writer::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
  return *this;
}

} // namespace qz::cli

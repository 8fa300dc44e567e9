// A JSON document written straight into a string, in the compact form with
// the escapes of nlohmann::json's dump(): a plan of many thousand records
// costs no tree of values on the way out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qz::cli {

class Writer {
public:
  explicit Writer(std::string& out) : out_(out) {}

  Writer& open(char bracket); // '{' or '['
  Writer& close(char bracket);
  Writer& key(std::string_view name);
  Writer& value(std::string_view text);
  Writer& value(std::int64_t number);
  Writer& value(bool flag);
  // A text argument is a string, never a flag.
  Writer& value(const char* text) { return value(std::string_view(text)); }

  template <class T> Writer& field(std::string_view name, const T& v) { return key(name).value(v); }

private:
  // The comma in front of a value or key that is not the first of its object or list.
  void separate();
  // A quote, a backslash or a control character.
  void escape(char c);

  std::string& out_;
  bool first_ = true, afterKey_ = false;
};

} // namespace qz::cli

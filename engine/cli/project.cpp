#include "project.hpp"

#include "blanks.hpp"
#include "fields.hpp"
#include "utf8.hpp"

namespace qz::cli {

namespace {

// Entry i of an array, or null where it has none.
const nlohmann::json& at(const nlohmann::json& list, std::size_t i) {
  static const nlohmann::json none;
  return i < list.size() ? list[i] : none;
}

const nlohmann::json& member(const nlohmann::json& doc, const char* name) {
  static const nlohmann::json none;
  auto it = doc.find(name);
  return it == doc.end() ? none : *it;
}

// addRow, then rows(): five trimmed texts and the two selector values,
// empty angles where the five texts are empty.
CutRow cutRow(const nlohmann::json& entry) {
  CutRow row;
  bool empty = true;
  for (std::size_t i = 0; i < 5; ++i) {
    row.emplace_back(trim(textField(at(entry, i))));
    empty = empty && row.back().empty();
  }
  const nlohmann::json& left = at(entry, 5);
  const nlohmann::json& right = at(entry, 6).is_null() ? left : at(entry, 6);
  row.push_back(empty ? "" : angleField(left));
  row.push_back(empty ? "" : angleField(right));
  return row;
}

// addStock, then stockRows(); two values get a quantity of 0.
StockRow stockRow(const nlohmann::json& entry) {
  StockRow row;
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json& v = i == 2 && entry.size() == 2 ? nlohmann::json(0) : at(entry, i);
    row[i] = std::string(trim(textField(v)));
  }
  return row;
}

// The selector takes one of its options; an empty or missing value means "best".
std::string priorityOf(const nlohmann::json& v) {
  if (v.is_null() || v == "")
    return "best";
  std::string text = textOf(v);
  return text == "best" || text == "short" || text == "long" || text == "optimal" ? text : "";
}

// The code unit of the escape \uXXXX at i, or -1.
int escapedUnit(std::string_view json, std::size_t i) {
  if (json.substr(i, 2) != "\\u" || i + 6 > json.size())
    return -1;
  int unit = 0;
  for (char c : json.substr(i + 2, 4)) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0)
      return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool high(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool low(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string decode(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    bytes.remove_prefix(3);
  std::string out;
  out.reserve(bytes.size());
  char32_t c = 0;
  int needed = 0;
  unsigned char lowest = 0x80, highest = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      if (b < 0x80) {
        out += static_cast<char>(b);
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1, c = b & 0x1F;
      } else if (b >= 0xE0 && b <= 0xEF) {
        lowest = b == 0xE0 ? 0xA0 : 0x80, highest = b == 0xED ? 0x9F : 0xBF;
        needed = 2, c = b & 0x0F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        lowest = b == 0xF0 ? 0x90 : 0x80, highest = b == 0xF4 ? 0x8F : 0xBF;
        needed = 3, c = b & 0x07;
      } else {
        appendUtf8(out, 0xFFFD);
      }
      continue;
    }
    if (b < lowest || b > highest) {
      needed = 0, lowest = 0x80, highest = 0xBF;
      appendUtf8(out, 0xFFFD);
      --i; // the byte starts afresh
      continue;
    }
    lowest = 0x80, highest = 0xBF;
    c = (c << 6) | (b & 0x3F);
    if (--needed == 0)
      appendUtf8(out, c);
  }
  if (needed > 0)
    appendUtf8(out, 0xFFFD);
  return out;
}

std::string replaceLoneSurrogates(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '"') {
      inString = !inString;
    } else if (inString && c == '\\') {
      int unit = escapedUnit(json, i);
      if (high(unit) && low(escapedUnit(json, i + 6))) {
        out.append(json.substr(i, 12));
        i += 11;
        continue;
      }
      if (high(unit) || low(unit)) {
        out += "\\ufffd";
        i += 5;
        continue;
      }
      // Any other escape is copied whole, so its second character cannot end the string.
      out += c;
      if (i + 1 < json.size())
        out += json[++i];
      continue;
    }
    out += c;
  }
  return out;
}

bool wellFormed(const nlohmann::json& doc) {
  if (!doc.is_object() || !member(doc, "rows").is_array())
    return false;
  for (const nlohmann::json& entry : doc["rows"])
    if (!entry.is_array() || entry.size() < 5 || entry.size() > 7)
      return false;
  return true;
}

Inputs open(const nlohmann::json& doc) {
  Inputs in;
  in.stock = numberField(member(doc, "stock"));
  in.kerf = numberField(member(doc, "kerf"));
  for (const nlohmann::json& entry : doc["rows"])
    in.rows.push_back(cutRow(entry));
  if (const nlohmann::json& stocks = member(doc, "stocks"); stocks.is_array())
    for (const nlohmann::json& entry : stocks)
      if (entry.is_array())
        in.stockRows.push_back(stockRow(entry));
  in.priority = priorityOf(member(doc, "priority"));
  return in;
}

} // namespace qz::cli

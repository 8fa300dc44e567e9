#include "project.hpp"

#include "blanks.hpp"
#include "decimal.hpp"
#include "fields.hpp"
#include "utf8.hpp"

#include <nlohmann/json.hpp>

namespace qz::cli {

namespace {

// A JSON value as a field sees it: null (or missing), and the text the
// page puts into a field for it: strings as they are, numbers in decimal
// form, nothing for any other value.
struct Value {
  bool null = true, string = false;
  std::string text;
};

const Value& at(const std::vector<Value>& list, std::size_t i) {
  static const Value none;
  return i < list.size() ? list[i] : none;
}

// addRow, then rows(): five trimmed texts and the two selector values,
// empty angles where the five texts are empty.
CutRow cutRow(const std::vector<Value>& entry) {
  CutRow row;
  bool empty = true;
  for (std::size_t i = 0; i < 5; ++i) {
    row.emplace_back(trim(textField(at(entry, i).text)));
    empty = empty && row.back().empty();
  }
  const Value& left = at(entry, 5);
  const Value& right = at(entry, 6).null ? left : at(entry, 6);
  row.push_back(empty ? "" : angleField(left.text));
  row.push_back(empty ? "" : angleField(right.text));
  return row;
}

// addStock, then stockRows(); two values get a quantity of 0.
StockRow stockRow(const std::vector<Value>& entry) {
  StockRow row;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string& text = i == 2 && entry.size() == 2 ? "0" : at(entry, i).text;
    row[i] = std::string(trim(textField(text)));
  }
  return row;
}

// A buyable length row: four texts, missing ones empty.
BuyRow buyRow(const std::vector<Value>& entry) {
  BuyRow row;
  for (std::size_t i = 0; i < 4; ++i)
    row[i] = std::string(trim(textField(at(entry, i).text)));
  return row;
}

// The selector takes one of its options; an empty or missing value means "best".
std::string priorityOf(const Value& v) {
  if (v.null || (v.string && v.text.empty()))
    return "best";
  const std::string& t = v.text;
  return t == "best" || t == "short" || t == "long" || t == "optimal" || t == "stock" ? t : "";
}

// The parser's events in, the fields out. Each open container is a frame
// that says where the values inside it go.
class Opener : public nlohmann::json_sax<nlohmann::json> {
public:
  Opened opened;

  // A document with a "rows" list whose entries are all lists of 5 to 7 values.
  bool project() const { return object_ && rowsList_ && rowsFine_; }

  void finish() {
    Inputs& in = opened.inputs;
    in.stock = numberField(stock_.text);
    in.kerf = numberField(kerf_.text);
    in.offcut = numberField(offcut_.text);
    in.trimFront = numberField(trimFront_.text);
    in.trimEnd = numberField(trimEnd_.text);
    in.grip = numberField(grip_.text);
    in.priority = priorityOf(priority_);
  }

  bool null() override { return land({}, false); }
  bool boolean(bool) override { return land({false, false, {}}, false); }
  bool number_integer(number_integer_t v) override { return number(static_cast<double>(v)); }
  bool number_unsigned(number_unsigned_t v) override { return number(static_cast<double>(v)); }
  bool number_float(number_float_t v, const string_t&) override { return number(v); }
  bool string(string_t& v) override { return land({false, true, std::move(v)}, false); }
  bool binary(binary_t&) override { return land({false, false, {}}, false); }
  bool start_object(std::size_t) override { return land({false, false, {}}, true, true); }
  bool start_array(std::size_t) override { return land({false, false, {}}, true, false); }
  bool end_object() override { return end(); }
  bool end_array() override { return end(); }

  bool key(string_t& name) override {
    if (!frames_.empty() && frames_.back() == Frame::top)
      member_ = std::move(name);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    opened.status = Opened::notJson;
    opened.error = e.what();
    return false;
  }

private:
  enum class Frame { top, rows, stocks, buys, row, stock, buy, other };

  bool number(double v) { return land({false, false, decimal(v)}, false); }

  // A value, or the start of a container (an object when isObject).
  bool land(Value v, bool container, bool isObject = false) {
    Frame inside = Frame::other;
    if (frames_.empty()) {
      object_ = container && isObject;
      inside = object_ ? Frame::top : Frame::other;
    } else {
      switch (frames_.back()) {
      case Frame::top:
        inside = member(std::move(v), container && !isObject);
        break;
      case Frame::rows:
        if (container && !isObject)
          inside = Frame::row, entry_.clear();
        else
          rowsFine_ = false;
        break;
      case Frame::stocks:
        if (container && !isObject)
          inside = Frame::stock, entry_.clear();
        break;
      case Frame::buys:
        if (container && !isObject)
          inside = Frame::buy, entry_.clear();
        break;
      case Frame::row:
      case Frame::stock:
      case Frame::buy:
        entry_.push_back(std::move(v));
        break;
      case Frame::other:
        break;
      }
    }
    if (container)
      frames_.push_back(inside);
    return true;
  }

  // The value of a member of the document; a list's frame when it is one.
  Frame member(Value v, bool list) {
    if (member_ == "rows") {
      opened.inputs.rows.clear();
      rowsList_ = list, rowsFine_ = true;
      return list ? Frame::rows : Frame::other;
    }
    if (member_ == "stocks") {
      opened.inputs.stockRows.clear();
      return list ? Frame::stocks : Frame::other;
    }
    if (member_ == "buy") {
      opened.inputs.buyRows.clear();
      return list ? Frame::buys : Frame::other;
    }
    if (member_ == "stock")
      stock_ = std::move(v);
    else if (member_ == "kerf")
      kerf_ = std::move(v);
    else if (member_ == "offcut")
      offcut_ = std::move(v);
    else if (member_ == "trimFront")
      trimFront_ = std::move(v);
    else if (member_ == "trimEnd")
      trimEnd_ = std::move(v);
    else if (member_ == "grip")
      grip_ = std::move(v);
    else if (member_ == "priority")
      priority_ = std::move(v);
    return Frame::other;
  }

  bool end() {
    Frame frame = frames_.back();
    frames_.pop_back();
    if (frame == Frame::row) {
      if (entry_.size() < 5 || entry_.size() > 7)
        rowsFine_ = false;
      else if (rowsFine_)
        opened.inputs.rows.push_back(cutRow(entry_));
    } else if (frame == Frame::stock) {
      opened.inputs.stockRows.push_back(stockRow(entry_));
    } else if (frame == Frame::buy) {
      opened.inputs.buyRows.push_back(buyRow(entry_));
    }
    return true;
  }

  std::vector<Frame> frames_;
  std::vector<Value> entry_;
  std::string member_;
  Value stock_, kerf_, priority_, offcut_, trimFront_, trimEnd_, grip_;
  bool object_ = false, rowsList_ = false, rowsFine_ = true;
};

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

Opened open(std::string_view json) {
  Opener opener;
  nlohmann::json::sax_parse(json, &opener);
  if (opener.opened.status == Opened::notJson)
    return std::move(opener.opened);
  if (!opener.project())
    return {Opened::notProject, {}, {}};
  opener.finish();
  return std::move(opener.opened);
}

} // namespace qz::cli

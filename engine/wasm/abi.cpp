// The C interface through which page/engine.js drives the engine.
//
// Into the module: the script asks qz_input for room and writes doubles, the
// lengths of its texts in UTF-16 code units (what JavaScript counts) and all
// texts as one UTF-8 block; then it calls one operation. Out of the module:
// doubles and a table of distinct texts as one UTF-16 block with their
// lengths, described by qz_output, so a plan of any size crosses in a few
// copies instead of one call per field. An operation returns 0 or the text
// number of its failure, whose detail is then the first text of the table.
#include "described.hpp"
#include "engine.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#define QZ_EXPORT(name) extern "C" __attribute__((export_name(#name)))

extern "C" {
// Hears how a long search goes: steps done and the material between the best
// plan so far and the bound. Returns non-zero when the script wants that plan;
// it is then written to the output and searchBest is called, so the script can
// read it before the search goes on. The script keeps the clock and decides
// how often it asks: the engine has none.
__attribute__((import_module("env"), import_name("searchProgress"))) std::int32_t
searchProgress(double steps, double gap);

__attribute__((import_module("env"), import_name("searchBest"))) void searchBest();
}

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

struct InputSizes {
  std::uint32_t nums = 0, texts = 0, bytes = 0;
};

// Doubles first, so the block is aligned for them.
std::vector<double> input;
InputSizes sizes;

class Reader {
public:
  Reader()
      : nums_(input.data()), lens_(reinterpret_cast<const std::uint32_t*>(nums_ + sizes.nums)),
        at_(reinterpret_cast<const unsigned char*>(lens_ + sizes.texts)), end_(at_ + sizes.bytes) {}

  double number() { return n_ < sizes.nums ? nums_[n_++] : 0; }

  std::int64_t whole() {
    double v = number();
    return qz::safe(v) ? static_cast<std::int64_t>(v) : 0;
  }

  std::string text() {
    std::uint32_t units = t_ < sizes.texts ? lens_[t_++] : 0;
    std::string s;
    if (lowHalfPending_ && units > 0) {
      s += replacement;
      lowHalfPending_ = false;
      --units;
    }
    const unsigned char* start = at_;
    while (units > 0 && at_ < end_) {
      unsigned char c = *at_;
      std::uint32_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (bytes == 4 && units == 1) {
        // Joining put a lone high surrogate of this text next to a lone low
        // one of a later text; alone, each half encodes as U+FFFD.
        s.append(start, at_);
        s += replacement;
        at_ += 4;
        start = at_;
        lowHalfPending_ = true;
        break;
      }
      units -= bytes == 4 ? 2 : 1;
      at_ += bytes;
    }
    s.append(start, at_);
    return s;
  }

private:
  const double* nums_;
  const std::uint32_t* lens_;
  const unsigned char* at_;
  const unsigned char* end_;
  std::uint32_t n_ = 0, t_ = 0;
  bool lowHalfPending_ = false;
};

void releaseInput() {
  std::vector<double>().swap(input);
  sizes = {};
}

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
void appendUtf16(std::u16string& out, std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    std::uint32_t c = *p;
    if (c < 0x80) {
      out += static_cast<char16_t>(c);
      ++p;
      continue;
    }
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    std::uint32_t cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    bool valid = len > 0 && static_cast<std::size_t>(end - p) >= len;
    for (std::size_t i = 1; valid && i < len; ++i) {
      valid = (p[i] & 0xC0) == 0x80;
      cp = cp << 6 | (p[i] & 0x3F);
    }
    static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && cp >= least[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!valid) {
      out += u'\uFFFD';
      ++p;
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
      p += len;
    } else {
      out += static_cast<char16_t>(cp);
      p += len;
    }
  }
}

class Output {
public:
  void clear() {
    nums_.clear();
    text_.clear();
    lens_.clear();
    index_.clear();
  }

  void number(double v) { nums_.push_back(v); }

  // Texts repeat across records (codes, positions, angles): each goes once
  // into the table and records refer to it by its place.
  void text(const std::string& s) {
    auto [it, fresh] = index_.try_emplace(s, static_cast<double>(lens_.size()));
    if (fresh)
      append(s);
    nums_.push_back(it->second);
  }

  void append(std::string_view s) {
    std::size_t before = text_.size();
    appendUtf16(text_, s);
    lens_.push_back(static_cast<std::uint32_t>(text_.size() - before));
  }

  const std::uint32_t* describe() {
    view_[0] = reinterpret_cast<std::uintptr_t>(nums_.data());
    view_[1] = static_cast<std::uint32_t>(nums_.size());
    view_[2] = reinterpret_cast<std::uintptr_t>(text_.data());
    view_[3] = static_cast<std::uint32_t>(text_.size());
    view_[4] = reinterpret_cast<std::uintptr_t>(lens_.data());
    view_[5] = static_cast<std::uint32_t>(lens_.size());
    return view_;
  }

private:
  std::vector<double> nums_;
  std::u16string text_;
  std::vector<std::uint32_t> lens_;
  std::unordered_map<std::string, double> index_;
  std::uint32_t view_[6] = {};
};

Output output;

int fail(const qz::Failure& f) {
  output.clear();
  output.append(f.detail);
  return f.text;
}

// Numbers and texts in the order of the plan's description, each list
// preceded by its length.
struct PlanWriter {
  void operator()(const char*, const std::string& text) const { output.text(text); }
  void operator()(const char*, std::int64_t number) const {
    output.number(static_cast<double>(number));
  }
  void operator()(const char*, bool flag) const { output.number(flag ? 1 : 0); }
  template <class Record> void operator()(const char*, const std::vector<Record>& list) const {
    output.number(static_cast<double>(list.size()));
    for (const Record& record : list)
      qz::describe(record, *this);
  }
  // An absent number or list is a 0, a present one a 1 and then its value.
  void operator()(const char*, const std::optional<std::int64_t>& number) const {
    output.number(number ? 1 : 0);
    if (number)
      output.number(static_cast<double>(*number));
  }
  template <class Record>
  void operator()(const char* name, const std::optional<std::vector<Record>>& list) const {
    output.number(list ? 1 : 0);
    if (list)
      (*this)(name, *list);
  }
};

void writePlan(const qz::Plan& plan) { qz::describe(plan, PlanWriter{}); }

template <class Record> double fieldCount() {
  double count = 0;
  qz::describe(Record{}, [&count](const char*, const auto&) { ++count; });
  return count;
}

// The description itself, for the page's reader: a record is its number of
// fields, then each field's name and kind, a list's followed by its record.
template <class Record> void writeDescription() {
  output.number(fieldCount<Record>());
  qz::describe(Record{}, [](const char* name, const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    output.text(name);
    output.number(static_cast<double>(qz::kindOf<Field>()));
    if constexpr (qz::kindOf<Field>() == qz::Kind::list ||
                  qz::kindOf<Field>() == qz::Kind::optionalList)
      writeDescription<typename qz::ListOf<Field>::Record>();
  });
}

class ScriptWatcher : public qz::Watcher {
public:
  explicit ScriptWatcher(qz::units offcut) : offcut_(offcut) {}

  void progress(std::int64_t steps, qz::units gap, const std::function<qz::Plan()>& best) override {
    if (searchProgress(static_cast<double>(steps), static_cast<double>(gap)) == 0)
      return;
    output.clear();
    qz::Plan plan = best();
    qz::keepOffcuts(plan, offcut_);
    writePlan(plan);
    searchBest();
  }

private:
  qz::units offcut_;
};

} // namespace

// Room for the next call's input; the script fills it before the call.
QZ_EXPORT(qz_input) double* qzInput(std::uint32_t nums, std::uint32_t texts, std::uint32_t bytes) {
  sizes = {nums, texts, bytes};
  std::size_t tail = (std::size_t{texts} * 4 + bytes + sizeof(double) - 1) / sizeof(double);
  input.assign(nums + tail, 0.0);
  return input.data();
}

QZ_EXPORT(qz_output) const std::uint32_t* qzOutput() { return output.describe(); }

// Input: one text.
QZ_EXPORT(qz_num) double qzNum() {
  double v = qz::num(Reader().text());
  releaseInput();
  return v;
}

// Input: one text.
QZ_EXPORT(qz_scale) double qzScale() {
  double v = qz::scale(Reader().text());
  releaseInput();
  return v;
}

// Output: the description of the plan's records (see writeDescription).
QZ_EXPORT(qz_plan_fields) void qzPlanFields() {
  output.clear();
  writeDescription<qz::Plan>();
}

// Input: the minimum offcut length text. Output: it in units.
QZ_EXPORT(qz_offcut) int qzOffcut() {
  std::string text = Reader().text();
  releaseInput();
  auto r = qz::offcutSetting(text);
  if (!r.ok())
    return fail(r.failure);
  output.clear();
  output.number(static_cast<double>(*r.value));
  return 0;
}

QZ_EXPORT(qz_mm) double qzMm(double units) { return qz::mm(units); }

// Input: texts stock and kerf, number of cut rows. Output: S, K.
QZ_EXPORT(qz_settings) int qzSettings() {
  Reader in;
  std::string stock = in.text();
  std::string kerf = in.text();
  auto cutRows = static_cast<std::size_t>(in.whole());
  releaseInput();
  auto r = qz::settings(stock, kerf, cutRows);
  if (!r.ok())
    return fail(r.failure);
  output.clear();
  output.number(static_cast<double>(r.value->S));
  output.number(static_cast<double>(r.value->K));
  return 0;
}

// Input: texts front trim, end trim and grip, then S and K. Output: the
// trims and the grip.
QZ_EXPORT(qz_saw) int qzSaw() {
  Reader in;
  std::string front = in.text();
  std::string end = in.text();
  std::string grip = in.text();
  qz::Settings settings;
  settings.S = in.whole();
  settings.K = in.whole();
  releaseInput();
  auto r = qz::sawSetting(front, end, grip, settings);
  if (!r.ok())
    return fail(r.failure);
  output.clear();
  output.number(static_cast<double>(r.value->trimFront));
  output.number(static_cast<double>(r.value->trimEnd));
  output.number(static_cast<double>(r.value->grip));
  return 0;
}

// Input: K, the number of rows, three texts per row.
// Output: per code its text, the number of entries and S, n of each.
QZ_EXPORT(qz_stock_map) int qzStockMap() {
  Reader in;
  qz::units K = in.whole();
  std::vector<qz::StockRow> rows(static_cast<std::size_t>(in.whole()));
  for (qz::StockRow& row : rows)
    for (std::string& field : row)
      field = in.text();
  releaseInput();
  auto r = qz::getStockMap(K, rows);
  if (!r.ok())
    return fail(r.failure);
  output.clear();
  for (const auto& [code, entries] : *r.value) {
    output.text(code);
    output.number(static_cast<double>(entries.size()));
    for (const qz::StockEntry& e : entries) {
      output.number(static_cast<double>(e.S));
      output.number(static_cast<double>(e.n));
    }
  }
  return 0;
}

// Input: K, the number of rows, four texts per row.
// Output: per code its text, the number of lengths and S, whether it has a
// price and the price of each.
QZ_EXPORT(qz_buy) int qzBuy() {
  Reader in;
  qz::units K = in.whole();
  std::vector<qz::BuyRow> rows(static_cast<std::size_t>(in.whole()));
  for (qz::BuyRow& row : rows)
    for (std::string& field : row)
      field = in.text();
  releaseInput();
  auto r = qz::buySetting(K, rows);
  if (!r.ok())
    return fail(r.failure);
  output.clear();
  for (const auto& [code, lengths] : *r.value) {
    output.text(code);
    output.number(static_cast<double>(lengths.size()));
    for (const qz::Buyable& b : lengths) {
      output.number(static_cast<double>(b.S));
      output.number(b.price ? 1 : 0);
      output.number(static_cast<double>(b.price.value_or(0)));
    }
  }
  return 0;
}

// Input: the job's settings (defaultS, K, the minimum offcut length, front
// trim, end trim, grip; 0 for off), the number of rows, the number of texts
// of each row, the number of stock codes and per code its number of entries
// and S, n of each, the number of buyable codes and per code its number of
// lengths and S, whether it has a price and the price of each; texts: the
// strategy, the rows' texts, the stock codes, the buyable codes.
// Output: the plan (see writePlan); during a search, also the best plan so
// far whenever searchProgress asks for it.
QZ_EXPORT(qz_optimize) int qzOptimize() {
  Reader in;
  qz::Settings settings;
  settings.S = in.whole();
  settings.K = in.whole();
  settings.offcut = in.whole();
  settings.saw.trimFront = in.whole();
  settings.saw.trimEnd = in.whole();
  settings.saw.grip = in.whole();
  std::string priority = in.text();
  std::vector<qz::CutRow> data(static_cast<std::size_t>(in.whole()));
  for (qz::CutRow& row : data)
    row.resize(static_cast<std::size_t>(in.whole()));
  for (qz::CutRow& row : data)
    for (std::string& field : row)
      field = in.text();
  qz::StockMap stockMap(static_cast<std::size_t>(in.whole()));
  for (auto& [code, entries] : stockMap) {
    code = in.text();
    entries.resize(static_cast<std::size_t>(in.whole()));
    for (qz::StockEntry& e : entries) {
      e.S = in.whole();
      e.n = in.whole();
    }
  }
  settings.buy.resize(static_cast<std::size_t>(in.whole()));
  for (auto& [code, lengths] : settings.buy) {
    code = in.text();
    lengths.resize(static_cast<std::size_t>(in.whole()));
    for (qz::Buyable& b : lengths) {
      b.S = in.whole();
      bool priced = in.whole() != 0;
      qz::units price = in.whole();
      if (priced)
        b.price = price;
    }
  }
  releaseInput();
  ScriptWatcher watcher(settings.offcut);
  auto r = qz::optimize(data, settings, stockMap, priority, &watcher);
  // The rows are no longer needed; give their memory back before the plan is written.
  std::vector<qz::CutRow>().swap(data);
  if (!r.ok())
    return fail(r.failure);
  qz::keepOffcuts(*r.value, settings.offcut);
  output.clear();
  writePlan(*r.value);
  return 0;
}

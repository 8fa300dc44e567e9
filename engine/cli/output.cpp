#include "output.hpp"

#include "described.hpp"
#include "writer.hpp"

#include <type_traits>

namespace qz::cli {

namespace {

template <class Record> void writeRecord(Writer& w, const Record& record);

template <class T> void writeField(Writer& w, const T& field) {
  if constexpr (kindOf<T>() == Kind::list) {
    w.open('[');
    for (const auto& record : field)
      writeRecord(w, record);
    w.close('[');
  } else {
    w.value(field);
  }
}

template <class Record> void writeRecord(Writer& w, const Record& record) {
  w.open('{');
  describe(record, [&w](const char* name, const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (Optional<Field>::value) {
      if (field) {
        w.key(name);
        writeField(w, *field);
      }
    } else {
      w.key(name);
      writeField(w, field);
    }
  });
  w.close('{');
}

} // namespace

std::string planJson(const Plan& plan) {
  std::string out;
  Writer w(out);
  w.open('{').field("ok", true).key("plan");
  writeRecord(w, plan);
  w.close('{');
  return out;
}

std::string failureJson(const Failure& failure) {
  std::string out;
  Writer w(out);
  // A plain int would convert equally well to the int64 and bool overloads of value, so the type
  // is made explicit.
  w.open('{').field("ok", false).field("text", std::int64_t{failure.text});
  w.field("detail", failure.detail).close('{');
  return out;
}

} // namespace qz::cli

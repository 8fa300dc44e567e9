#include "output.hpp"

#include "writer.hpp"

namespace qz::cli {

namespace {

void writePart(Writer& w, const Part& p) {
  w.open('{').field("poz", p.poz).field("part", p.part).field("L", p.L);
  w.field("angle", p.angle).field("right", p.right).field("n", p.n).close('{');
}

void writePattern(Writer& w, const Pattern& p) {
  w.open('{').field("code", p.code).field("S", p.S).field("source", p.source);
  w.field("count", p.count).field("rem", p.rem).key("parts").open('[');
  for (const Part& part : p.parts)
    writePart(w, part);
  w.close('[').field("net", p.net).field("kerf", p.kerf).close('{');
}

void writeOrder(Writer& w, const Order& o) {
  w.open('{').field("code", o.code).field("S", o.S).field("bars", o.bars);
  w.field("inventory", o.inventory).field("purchase", o.purchase).field("net", o.net);
  w.field("cut", o.cut).field("rem", o.rem).close('{');
}

void writeQuality(Writer& w, const Quality& q) {
  w.open('{').field("code", q.code).field("used", q.used).field("bound", q.bound);
  w.field("proven", q.proven).close('{');
}

} // namespace

std::string planJson(const Plan& plan) {
  std::string out;
  Writer w(out);
  w.open('{').field("ok", true).key("plan").open('{').key("patterns").open('[');
  for (const Pattern& p : plan.patterns)
    writePattern(w, p);
  w.close('[').key("orders").open('[');
  for (const Order& o : plan.orders)
    writeOrder(w, o);
  w.close('[').field("totalBars", plan.totalBars).field("totalPieces", plan.totalPieces);
  w.field("K", plan.K).key("quality").open('[');
  for (const Quality& q : plan.quality)
    writeQuality(w, q);
  w.close('[').close('{').close('{');
  return out;
}

std::string failureJson(const Failure& failure) {
  std::string out;
  Writer w(out);
  w.open('{').field("ok", false).field("text", std::int64_t{failure.text});
  w.field("detail", failure.detail).close('{');
  return out;
}

} // namespace qz::cli

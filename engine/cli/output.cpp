#include "output.hpp"

namespace qz::cli {

namespace {

nlohmann::ordered_json partJson(const Part& p) {
  return {{"poz", p.poz},     {"part", p.part},   {"L", p.L},
          {"angle", p.angle}, {"right", p.right}, {"n", p.n}};
}

nlohmann::ordered_json patternJson(const Pattern& p) {
  nlohmann::ordered_json parts = nlohmann::ordered_json::array();
  for (const Part& part : p.parts)
    parts.push_back(partJson(part));
  return {{"code", p.code}, {"S", p.S},       {"source", p.source}, {"count", p.count},
          {"rem", p.rem},   {"parts", parts}, {"net", p.net},       {"kerf", p.kerf}};
}

nlohmann::ordered_json orderJson(const Order& o) {
  return {{"code", o.code},         {"S", o.S},     {"bars", o.bars}, {"inventory", o.inventory},
          {"purchase", o.purchase}, {"net", o.net}, {"cut", o.cut},   {"rem", o.rem}};
}

nlohmann::ordered_json qualityJson(const Quality& q) {
  return {{"code", q.code}, {"used", q.used}, {"bound", q.bound}, {"proven", q.proven}};
}

} // namespace

nlohmann::ordered_json planJson(const Plan& plan) {
  nlohmann::ordered_json patterns = nlohmann::ordered_json::array();
  for (const Pattern& p : plan.patterns)
    patterns.push_back(patternJson(p));
  nlohmann::ordered_json orders = nlohmann::ordered_json::array();
  for (const Order& o : plan.orders)
    orders.push_back(orderJson(o));
  nlohmann::ordered_json quality = nlohmann::ordered_json::array();
  for (const Quality& q : plan.quality)
    quality.push_back(qualityJson(q));
  nlohmann::ordered_json out;
  out["ok"] = true;
  out["plan"] = {{"patterns", patterns},
                 {"orders", orders},
                 {"totalBars", plan.totalBars},
                 {"totalPieces", plan.totalPieces},
                 {"K", plan.K},
                 {"quality", quality}};
  return out;
}

nlohmann::ordered_json failureJson(const Failure& failure) {
  nlohmann::ordered_json out;
  out["ok"] = false;
  out["text"] = failure.text;
  out["detail"] = failure.detail;
  return out;
}

} // namespace qz::cli

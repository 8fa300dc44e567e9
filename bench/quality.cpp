// The native half of the quality benchmark: runs "best", "optimal" and "stock" on
// the jobs that bench/jobs.mjs writes and prints per job the time of each
// and the figures per code, one JSON line per job, for bench/quality.mjs;
// strategies named after the file are run instead of those three. A job's
// buyable lengths are its key buy, rows of four texts as in a project file.
//   qz-quality FILE [STRATEGY...]
#include "engine.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>

namespace {

nlohmann::ordered_json figures(const qz::Plan& plan) {
  nlohmann::ordered_json codes = nlohmann::ordered_json::array();
  for (const qz::Quality& q : plan.quality) {
    std::int64_t bars = 0;
    for (const qz::Order& o : plan.orders)
      if (o.code == q.code)
        bars += o.bars;
    nlohmann::ordered_json code{{"code", q.code},     {"used", q.used},
                                {"bound", q.bound},   {"proven", q.proven},
                                {"bought", q.bought}, {"boughtBound", q.boughtBound},
                                {"onHand", q.onHand}, {"startUsed", q.startUsed}};
    // In the plan's order of fields, so the line compares with the wasm
    // engine's as it is; only priced plans have these.
    if (q.cost) {
      code["cost"] = *q.cost;
      code["costBound"] = *q.costBound;
    }
    code["bars"] = bars;
    codes.push_back(std::move(code));
  }
  return codes;
}

// The rows of the key buy as qz-plan reads them: missing texts empty.
std::vector<qz::BuyRow> buyRowsOf(const nlohmann::json& job) {
  std::vector<qz::BuyRow> rows;
  for (const auto& entry : job.value("buy", nlohmann::json::array())) {
    qz::BuyRow row;
    for (std::size_t i = 0; i < row.size() && i < entry.size(); ++i)
      row[i] = entry[i].get<std::string>();
    rows.push_back(row);
  }
  return rows;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: qz-quality FILE [STRATEGY...]\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  auto families = nlohmann::json::parse(in);
  std::vector<std::string> priorities(argv + 2, argv + argc);
  if (priorities.empty())
    priorities = {"best", "optimal", "stock"};
  for (const auto& [family, jobs] : families.items())
    for (const auto& job : jobs) {
      std::vector<qz::CutRow> rows;
      for (const auto& row : job["rows"])
        rows.push_back(row.get<qz::CutRow>());
      std::vector<qz::StockRow> stock;
      for (const auto& row : job["stocks"])
        stock.push_back(row.get<qz::StockRow>());
      auto settings = qz::settings(job["stock"].get<std::string>(), job["kerf"].get<std::string>(),
                                   rows.size());
      auto text = [&](const char* key) { return job.value(key, std::string()); };
      settings.value->saw =
          *qz::sawSetting(text("trimFront"), text("trimEnd"), text("grip"), *settings.value).value;
      auto stockMap = qz::getStockMap(settings.value->K, stock);
      auto buy = qz::buySetting(settings.value->K, buyRowsOf(job));
      if (!buy.ok()) {
        std::cerr << "qz-quality: buyable lengths fail with text " << buy.failure.text << ", row "
                  << buy.failure.detail << '\n';
        return 1;
      }
      settings.value->buy = *buy.value;
      nlohmann::ordered_json line{{"family", family}};
      for (const std::string& priority : priorities) {
        auto start = std::chrono::steady_clock::now();
        auto plan = qz::optimize(rows, *settings.value, *stockMap.value, priority);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        line[priority] = {{"ms", took.count()}, {"codes", figures(*plan.value)}};
      }
      std::cout << line.dump() << '\n';
    }
  return 0;
}

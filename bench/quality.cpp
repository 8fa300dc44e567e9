// The native half of the quality benchmark: runs "best", "optimal" and "stock" on
// the jobs that bench/jobs.mjs writes and prints per job the time of each
// and the figures per code, one JSON line per job, for bench/quality.mjs;
// strategies named after the file are run instead of those three.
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
    codes.push_back({{"code", q.code},
                     {"used", q.used},
                     {"bound", q.bound},
                     {"proven", q.proven},
                     {"bought", q.bought},
                     {"boughtBound", q.boughtBound},
                     {"onHand", q.onHand},
                     {"startUsed", q.startUsed},
                     {"bars", bars}});
  }
  return codes;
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

// Times optimize on the projects that bench/inputs.mjs writes, from the
// stock map on: the settings and stock rules are outside the loop, as the
// wasm benchmark does. Peak memory of one case:
//   /usr/bin/time -v build/bench/qz-bench --benchmark_filter=five-million
#include "engine.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

struct Run {
  std::vector<qz::CutRow> rows;
  qz::units S = 0, K = 0;
  qz::StockMap stockMap;
  std::string priority;
};

// The generated projects hold strings only, in full rows, so the page's
// opening rules reduce to reading them.
Run load(const std::string& name) {
  std::ifstream in(std::string(QZ_BENCH_INPUTS) + "/" + name + ".json");
  if (!in)
    throw std::runtime_error("missing benchmark project " + name +
                             ": build the target bench_inputs");
  auto project = nlohmann::json::parse(in);
  Run run;
  for (const auto& row : project["rows"])
    run.rows.push_back(row.get<qz::CutRow>());
  std::vector<qz::StockRow> stock;
  for (const auto& row : project["stocks"])
    stock.push_back(row.get<qz::StockRow>());
  auto settings = qz::settings(project["stock"].get<std::string>(),
                               project["kerf"].get<std::string>(), run.rows.size());
  auto stockMap = settings.ok() ? qz::getStockMap(settings.value->K, stock)
                                : qz::Result<qz::StockMap>::fail(settings.failure.text);
  if (!stockMap.ok())
    throw std::runtime_error("benchmark project " + name + " is refused");
  run.S = settings.value->S;
  run.K = settings.value->K;
  run.stockMap = *stockMap.value;
  run.priority = project["priority"].get<std::string>();
  return run;
}

void optimizeProject(benchmark::State& state, const std::string& name) {
  const Run run = load(name);
  std::int64_t bars = 0, pieces = 0;
  for (auto _ : state) {
    auto plan = qz::optimize(run.rows, {run.S, run.K}, run.stockMap, run.priority);
    if (!plan.ok()) {
      state.SkipWithError(
          ("text " + std::to_string(plan.failure.text) + " " + plan.failure.detail).c_str());
      return;
    }
    bars = plan.value->totalBars;
    pieces = plan.value->totalPieces;
    benchmark::DoNotOptimize(plan);
  }
  state.counters["bars"] = static_cast<double>(bars);
  state.counters["pieces"] = static_cast<double>(pieces);
}

} // namespace

int main(int argc, char** argv) {
  for (const char* name : {"sample", "million", "five-million"}) {
    benchmark::RegisterBenchmark(name, optimizeProject, std::string(name))
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

// How optimize grows with the size of a project: stock rows, distinct stock
// lengths, profile codes and cut items, from 10,000 to 200,000 each. Every
// case should grow about linearly; the fitted curve is printed after each.
//   build/bench/qz-scaling
//   build/bench/qz-scaling --benchmark_filter=codes
#include "engine.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Project {
  std::vector<qz::CutRow> rows;
  std::vector<qz::StockRow> stock;
  qz::units S = 6'000'000, K = 0;
};

std::string text(std::int64_t v) { return std::to_string(v); }

// Millimetres with three decimals from thousandths.
std::string millimetres(std::int64_t u) {
  std::string frac = std::to_string(1000 + u % 1000).substr(1);
  return std::to_string(u / 1000) + "." + frac;
}

// n stock rows of one 6000 mm bar each and one cut row of n pieces of
// 3500 mm: every piece opens a bar, each from the next stock row.
Project stockRows(std::int64_t n) {
  Project p;
  for (std::int64_t i = 0; i < n; ++i)
    p.stock.push_back({"A", "6000", "1"});
  p.rows.push_back({"A", "P1", "X", "3500", text(n), "90", "90"});
  return p;
}

// As stockRows, but every stock row has a length of its own, so every bar is
// an order record and a remaining length of its own.
Project stockLengths(std::int64_t n) {
  Project p;
  for (std::int64_t i = 0; i < n; ++i)
    p.stock.push_back({"A", millimetres(6'000'000 + i), "1"});
  p.rows.push_back({"A", "P1", "X", "3500", text(n), "90", "90"});
  return p;
}

// n cut rows of n codes, and n stock rows of n other codes.
Project codes(std::int64_t n) {
  Project p;
  for (std::int64_t i = 0; i < n; ++i) {
    p.rows.push_back({"C" + text(i), "P1", "X", "1000", "1", "90", "90"});
    p.stock.push_back({"S" + text(i), "6000", "1"});
  }
  return p;
}

// n cut items of one code, each of a length of its own, so that the open
// bars hold many distinct remaining lengths.
Project items(std::int64_t n) {
  Project p;
  for (std::int64_t i = 0; i < n; ++i)
    p.rows.push_back(
        {"A", "P" + text(i), "X", millimetres(500'000 + i * 7 % 400'000), "1", "90", "90"});
  p.stock.push_back({"A", "6000", text(n)});
  return p;
}

void run(benchmark::State& state, Project (*make)(std::int64_t), const char* priority) {
  const std::int64_t n = state.range(0);
  const Project p = make(n);
  auto stockMap = qz::getStockMap(p.K, p.stock);
  if (!stockMap.ok()) {
    state.SkipWithError("stock refused");
    return;
  }
  std::int64_t bars = 0;
  for (auto _ : state) {
    auto plan = qz::optimize(p.rows, {p.S, p.K}, *stockMap.value, priority);
    if (!plan.ok()) {
      state.SkipWithError(("text " + std::to_string(plan.failure.text)).c_str());
      return;
    }
    bars = plan.value->totalBars;
    benchmark::DoNotOptimize(plan);
  }
  state.counters["bars"] = static_cast<double>(bars);
  state.SetComplexityN(n);
}

} // namespace

int main(int argc, char** argv) {
  struct Case {
    const char* name;
    Project (*make)(std::int64_t);
    const char* priority;
  };
  for (const Case& c :
       {Case{"stockRows/best", stockRows, "best"}, Case{"stockRows/short", stockRows, "short"},
        Case{"stockLengths/best", stockLengths, "best"},
        Case{"stockLengths/long", stockLengths, "long"}, Case{"codes/best", codes, "best"},
        Case{"items/best", items, "best"}}) {
    auto* b = benchmark::RegisterBenchmark(c.name, run, c.make, c.priority);
    for (std::int64_t n : {10'000, 25'000, 50'000, 100'000, 200'000})
      b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

#include "packing.hpp"

#include "decimal.hpp"

#include <algorithm>

namespace qz {

namespace {

struct StockCopy {
  units S = 0;
  std::int64_t n = 0;
  int origin = 0;
};

// The code's stock entries sorted for the strategy; entries of one length
// share an origin, and bought bars get the last one.
std::vector<StockCopy> stockCopy(const StockMap& stockMap, const std::string& code,
                                 Strategy strategy, units defaultS, std::vector<Origin>& origins) {
  std::vector<StockCopy> copy;
  for (const auto& [key, entries] : stockMap)
    if (key == code)
      for (const StockEntry& e : entries)
        copy.push_back({e.S, e.n, 0});
  if (strategy == Strategy::longest)
    std::stable_sort(copy.begin(), copy.end(), [](auto& a, auto& b) { return a.S > b.S; });
  else
    std::stable_sort(copy.begin(), copy.end(), [](auto& a, auto& b) { return a.S < b.S; });
  for (StockCopy& e : copy) {
    if (origins.empty() || origins.back().S != e.S)
      origins.push_back({e.S, false});
    e.origin = static_cast<int>(origins.size()) - 1;
  }
  origins.push_back({defaultS, true});
  return copy;
}

// The stock entry a new bar for cost comes from, or none.
StockCopy* chooseEntry(std::vector<StockCopy>& stock, units cost, Strategy strategy) {
  StockCopy* chosen = nullptr;
  for (StockCopy& e : stock) {
    if (e.n <= 0 || e.S < cost)
      continue;
    if (strategy != Strategy::fit)
      return &e;
    if (!chosen || e.S % cost < chosen->S % cost ||
        (e.S % cost == chosen->S % cost && e.S < chosen->S))
      chosen = &e;
  }
  return chosen;
}

struct Packer {
  Strategy strategy;
  units defaultS, K;
  const StockMap& stockMap;
  Workspace& work;
  std::int64_t opened = 0; // bars opened in this call, over all codes

  // Packs one code and appends its records to the plan.
  std::optional<Failure> pack(const CodeItems& code, Plan& plan);
};

std::optional<Failure> Packer::pack(const CodeItems& code, Plan& plan) {
  std::vector<Origin> origins;
  std::vector<StockCopy> stock = stockCopy(stockMap, code.code, strategy, defaultS, origins);
  const int bought = static_cast<int>(origins.size()) - 1;
  std::vector<Bar>& bars = work.bars;
  bars.clear();
  work.open.clear();
  work.layouts.clear();
  for (std::size_t i = 0; i < code.items.size(); ++i) {
    units cost = code.items[i].L + K;
    for (std::int64_t left = code.items[i].n; left > 0;) {
      int b = work.open.take(cost);
      if (b < 0) {
        StockCopy* e = chooseEntry(stock, cost, strategy);
        if (!e && defaultS < cost)
          return Failure{46, code.code + " / " + decimal(mm(static_cast<double>(cost)))};
        if (e)
          --e->n;
        if (++opened > barLimit)
          return Failure{48, {}};
        b = static_cast<int>(bars.size());
        bars.push_back({e ? e->S : defaultS, e ? e->origin : bought, 0});
      }
      // The bar just filled stays the tightest fit for the next piece of
      // the same item as long as it can take one, so its run of pieces is
      // placed at once; piece by piece would end in the same state.
      Bar& bar = bars[static_cast<std::size_t>(b)];
      std::int64_t run = std::min(left, bar.rem / cost);
      bar.rem -= run * cost;
      bar.layout = work.layouts.child(bar.layout, static_cast<int>(i), run);
      work.open.put(b, bar.rem);
      left -= run;
    }
  }
  return group(code, work, origins, K, plan);
}

} // namespace

Strategy strategyOf(std::string_view priority) {
  if (priority == "long")
    return Strategy::longest;
  if (priority == "fit")
    return Strategy::fit;
  return Strategy::shortest;
}

Result<Plan> packAll(const Reading& reading, Strategy strategy, units defaultS, units K,
                     const StockMap& stockMap, Workspace& work) {
  Plan plan;
  plan.K = K;
  plan.totalPieces = reading.pieces;
  Packer packer{strategy, defaultS, K, stockMap, work};
  for (const CodeItems& code : reading.codes)
    if (auto failure = packer.pack(code, plan))
      return Result<Plan>::fail(failure->text, failure->detail);
  plan.totalBars = packer.opened;
  return {std::move(plan), {}};
}

} // namespace qz

#include "packing.hpp"

#include "decimal.hpp"
#include "stockcopy.hpp"

#include <algorithm>

namespace qz {

std::optional<Failure> Packer::place(const CodeItems& code, std::vector<Origin>& origins) {
  const Saw& saw = settings.saw;
  StockCopy stock(stockIndex.entries(code.code), strategy, saw);
  StockCopy market(buyableOf(settings, code.code), strategy, saw);
  origins = stock.origins(false);
  const int bought = static_cast<int>(origins.size());
  for (const Origin& o : market.origins(true))
    origins.push_back(o);
  std::vector<Bar>& bars = work.bars;
  bars.clear();
  work.open.clear();
  work.layouts.clear();
  for (std::size_t i = 0; i < code.items.size(); ++i) {
    units cost = code.items[i].L + settings.K;
    for (std::int64_t left = code.items[i].n; left > 0;) {
      int b = work.open.take(cost, saw.band());
      if (b < 0) {
        int origin = stock.take(cost);
        if (origin < 0) {
          int length = market.take(cost);
          if (length < 0)
            return Failure{46, code.code + " / " + decimal(mm(static_cast<double>(cost)))};
          origin = bought + length;
        }
        if (++opened > barLimit)
          return Failure{48, {}};
        b = static_cast<int>(bars.size());
        bars.push_back({saw.room(origins[static_cast<std::size_t>(origin)].S), origin, 0});
      }
      // The bar just filled stays the tightest fit for the next piece of
      // the same item as long as it can take one, so its run of pieces is
      // placed at once; piece by piece would end in the same state.
      Bar& bar = bars[static_cast<std::size_t>(b)];
      std::int64_t run = std::min(left, saw.inRow(bar.rem, cost));
      bar.rem -= run * cost;
      bar.layout = work.layouts.child(bar.layout, static_cast<int>(i), run);
      work.open.put(b, bar.rem);
      left -= run;
    }
  }
  return std::nullopt;
}

std::optional<Failure> Packer::pack(const CodeItems& code, Plan& plan) {
  std::vector<Origin> origins;
  if (auto failure = place(code, origins))
    return failure;
  return group(code, work, origins, settings, plan);
}

Strategy strategyOf(std::string_view priority) {
  if (priority == "long")
    return Strategy::longest;
  if (priority == "fit")
    return Strategy::fit;
  return Strategy::shortest;
}

Result<Plan> packAll(const Reading& reading, Strategy strategy, const Settings& settings,
                     const StockIndex& stockIndex, Workspace& work) {
  Plan plan;
  plan.K = settings.K;
  carrySaw(plan, settings.saw);
  plan.totalPieces = reading.pieces;
  Packer packer{strategy, settings, stockIndex, work};
  for (const CodeItems& code : reading.codes)
    if (auto failure = packer.pack(code, plan))
      return Result<Plan>::fail(failure->text, failure->detail);
  plan.totalBars = packer.opened;
  return {std::move(plan), {}};
}

} // namespace qz

// Packing the cut items of one profile code into bars under one stock
// strategy, and grouping the bars into pattern and order records.
#pragma once

#include "bars.hpp"
#include "openbars.hpp"
#include "reading.hpp"

#include <optional>

namespace qz {

enum class Strategy { shortest, longest, fit };

// "long" and "fit" name their strategies; anything else packs as "short".
Strategy strategyOf(std::string_view priority);

// The memory that the packings of one call share, so that it is taken once.
struct Workspace {
  std::vector<Bar> bars; // in opening order
  OpenBars open;
  Layouts layouts;
};

// Where bars come from: each stock length, and each length bought, at its
// price where it has one.
struct Origin {
  units S = 0;
  bool bought = false;
  std::optional<units> price;
};

// Packs codes under one strategy; the bar limit counts over all of them.
struct Packer {
  Strategy strategy;
  const Settings& settings;
  const StockIndex& stockIndex;
  Workspace& work;
  std::int64_t opened = 0; // bars opened so far, over all codes

  // Places a code's pieces in the bars of work, which come from origins.
  std::optional<Failure> place(const CodeItems& code, std::vector<Origin>& origins);
  // Places a code's pieces and appends its records to the plan.
  std::optional<Failure> pack(const CodeItems& code, Plan& plan);
};

// Rows already read, packed code by code under one strategy.
Result<Plan> packAll(const Reading& reading, Strategy strategy, const Settings& settings,
                     const StockIndex& stockIndex, Workspace& work);

// The pattern and order records of a code's bars, appended to the plan; a
// bar's rem is the room it has left.
std::optional<Failure> group(const CodeItems& code, const Workspace& work,
                             const std::vector<Origin>& origins, const Settings& settings,
                             Plan& plan);

// The plan's own copy of the saw's terms, where they are on.
void carrySaw(Plan& plan, const Saw& saw);

} // namespace qz

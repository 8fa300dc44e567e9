// Reading cut rows: the cut-row rule, the piece limit, and merging equal
// lines into the cut items of each profile code.
#pragma once

#include "engine.hpp"

namespace qz {

class StockIndex;

inline constexpr std::int64_t pieceLimit = 5'000'000;

// A cut item carries exactly the fields of the part entry it becomes.
using Item = Part;

// The items of one code, longest first; an item's place is its index.
struct CodeItems {
  std::string code;
  std::vector<Item> items;
};

struct Reading {
  std::vector<CodeItems> codes; // in the order of their first row
  std::int64_t pieces = 0;
};

Result<Reading> readRows(const std::vector<const CutRow*>& rows, const Settings& settings,
                         const StockIndex& stockIndex);

} // namespace qz

// Opening a project file as the page does: the fields it fills and what the
// two tables read back from them.
#pragma once

#include "engine.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace qz::cli {

struct Inputs {
  std::string stock, kerf, priority;
  std::vector<CutRow> rows; // as rows() reads them, empty rows included
  std::vector<StockRow> stockRows;
};

// The text of a file: a leading byte-order mark skipped, bytes that are not
// UTF-8 replaced by U+FFFD.
std::string decode(std::string_view bytes);

// The JSON text with escapes of unpaired surrogates made \ufffd: the page
// reads them, and they reach the engine as U+FFFD.
std::string replaceLoneSurrogates(std::string_view json);

// A document with a "rows" array whose entries are arrays of 5 to 7 values.
bool wellFormed(const nlohmann::json& doc);

Inputs open(const nlohmann::json& doc);

} // namespace qz::cli

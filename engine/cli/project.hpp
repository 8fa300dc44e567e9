// Opening a project file as the page does: the fields it fills and what the
// two tables read back from them.
#pragma once

#include "engine.hpp"

#include <string>
#include <string_view>

namespace qz::cli {

struct Inputs {
  std::string stock, kerf, priority, offcut, trimFront, trimEnd, grip;
  std::vector<CutRow> rows; // as rows() reads them, empty rows included
  std::vector<StockRow> stockRows;
  std::vector<BuyRow> buyRows;
};

// The text of a file: a leading byte-order mark skipped, bytes that are not
// UTF-8 replaced by U+FFFD.
std::string decode(std::string_view bytes);

// The JSON text with escapes of unpaired surrogates made \ufffd: the page
// reads them, and they reach the engine as U+FFFD.
std::string replaceLoneSurrogates(std::string_view json);

// What opening the JSON text of a project file gives: the fields, or why
// there are none.
struct Opened {
  enum Status { ok, notJson, notProject } status = ok;
  Inputs inputs;
  std::string error; // the parser's message when notJson
};

// Reads the text as the page opens a project file, value by value without
// building the document: it must be a JSON object whose "rows" is a list of
// rows of 5 to 7 values. Of repeated members the last counts, as in the page.
Opened open(std::string_view json);

} // namespace qz::cli

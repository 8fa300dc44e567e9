// What qz-plan answers for the bytes of a project file.
#pragma once

#include "engine.hpp"
#include "project.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::cli {

struct Answer {
  int exit = 0; // 0 with a plan, 1 when a rule refuses the input, 2 for no project file
  // The one JSON document for standard output, or for exit 2 the message.
  std::string text;
};

// What the run flow reads of an opened project: the rows that are not empty
// and the settings and the stock past their rules.
struct Job {
  std::vector<CutRow> rows;
  Settings settings;
  StockMap stock;
  std::string priority;
};
Result<Job> jobOf(Inputs in);

// The engine's plan of a job, its offcuts kept; codeSteps as optimize takes it.
Result<Plan> planOf(const Job& job, std::int64_t codeSteps = 0);

// Fields of a project given on the command line, each in place of the file's.
struct Overrides {
  std::optional<std::string> priority, offcut, trimFront, trimEnd, grip;
};

// Opens the bytes as the page opens a project file and runs the engine as
// the optimise button does; name says where the bytes came from, and
// codeSteps goes to the engine as optimize takes it.
Answer answer(std::string_view bytes, const std::string& name, const Overrides& given = {},
              std::int64_t codeSteps = 0);

} // namespace qz::cli

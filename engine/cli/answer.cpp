#include "answer.hpp"

#include "output.hpp"
#include "project.hpp"

#include <algorithm>

namespace qz::cli {

namespace {

// The run flow: the settings rule, the offcut setting, the stock rule, then
// the engine.
Result<Plan> run(Inputs in, std::int64_t codeSteps) {
  std::vector<CutRow> rows;
  for (CutRow& row : in.rows)
    if (!std::all_of(row.begin(), row.end(), [](const std::string& t) { return t.empty(); }))
      rows.push_back(std::move(row));
  auto settings = qz::settings(in.stock, in.kerf, rows.size());
  if (!settings.ok())
    return Result<Plan>::fail(settings.failure.text, settings.failure.detail);
  auto offcut = offcutSetting(in.offcut);
  if (!offcut.ok())
    return Result<Plan>::fail(offcut.failure.text);
  auto stockMap = getStockMap(settings.value->K, in.stockRows);
  if (!stockMap.ok())
    return Result<Plan>::fail(stockMap.failure.text, stockMap.failure.detail);
  auto plan = optimize(rows, settings.value->S, settings.value->K, *stockMap.value, in.priority,
                       nullptr, *offcut.value, codeSteps);
  if (plan.ok())
    keepOffcuts(*plan.value, *offcut.value);
  return plan;
}

} // namespace

Answer answer(std::string_view bytes, const std::string& name,
              const std::optional<std::string>& priority, const std::optional<std::string>& offcut,
              std::int64_t codeSteps) {
  Opened opened = open(replaceLoneSurrogates(decode(bytes)));
  if (opened.status == Opened::notJson)
    return {2, name + " is not JSON: " + opened.error};
  if (opened.status == Opened::notProject)
    return {2, name + " is not a project file: it needs a \"rows\" list of rows of 5 to 7 values"};
  Inputs& inputs = opened.inputs;
  if (priority)
    inputs.priority = *priority;
  if (offcut)
    inputs.offcut = *offcut;
  Result<Plan> result = run(std::move(inputs), codeSteps);
  if (!result.ok())
    return {1, failureJson(result.failure)};
  return {0, planJson(*result.value)};
}

} // namespace qz::cli

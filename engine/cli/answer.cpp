#include "answer.hpp"

#include "output.hpp"

#include <algorithm>

namespace qz::cli {

Result<Job> jobOf(Inputs in) {
  Job job;
  for (CutRow& row : in.rows)
    if (!std::all_of(row.begin(), row.end(), [](const std::string& t) { return t.empty(); }))
      job.rows.push_back(std::move(row));
  auto settings = qz::settings(in.stock, in.kerf, job.rows.size());
  if (!settings.ok())
    return Result<Job>::fail(settings.failure.text, settings.failure.detail);
  auto offcut = offcutSetting(in.offcut);
  if (!offcut.ok())
    return Result<Job>::fail(offcut.failure.text);
  auto stockMap = getStockMap(settings.value->K, in.stockRows);
  if (!stockMap.ok())
    return Result<Job>::fail(stockMap.failure.text, stockMap.failure.detail);
  job.settings = *settings.value;
  job.offcut = *offcut.value;
  job.stock = std::move(*stockMap.value);
  job.priority = std::move(in.priority);
  return {std::move(job), {}};
}

Result<Plan> planOf(const Job& job, std::int64_t codeSteps) {
  auto plan = optimize(job.rows, job.settings.S, job.settings.K, job.stock, job.priority, nullptr,
                       job.offcut, codeSteps);
  if (plan.ok())
    keepOffcuts(*plan.value, job.offcut);
  return plan;
}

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
  Result<Job> job = jobOf(std::move(inputs));
  if (!job.ok())
    return {1, failureJson(job.failure)};
  Result<Plan> result = planOf(*job.value, codeSteps);
  if (!result.ok())
    return {1, failureJson(result.failure)};
  return {0, planJson(*result.value)};
}

} // namespace qz::cli

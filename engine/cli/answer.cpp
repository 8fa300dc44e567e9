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
  job.settings = *settings.value;
  auto offcut = offcutSetting(in.offcut);
  if (!offcut.ok())
    return Result<Job>::fail(offcut.failure.text);
  job.settings.offcut = *offcut.value;
  auto saw = sawSetting(in.trimFront, in.trimEnd, in.grip, job.settings);
  if (!saw.ok())
    return Result<Job>::fail(saw.failure.text);
  job.settings.saw = *saw.value;
  auto stockMap = getStockMap(job.settings.K, in.stockRows);
  if (!stockMap.ok())
    return Result<Job>::fail(stockMap.failure.text, stockMap.failure.detail);
  job.stock = std::move(*stockMap.value);
  auto buy = buySetting(job.settings.K, in.buyRows);
  if (!buy.ok())
    return Result<Job>::fail(buy.failure.text, buy.failure.detail);
  job.settings.buy = std::move(*buy.value);
  job.priority = std::move(in.priority);
  return {std::move(job), {}};
}

Result<Plan> planOf(const Job& job, std::int64_t codeSteps) {
  auto plan = optimize(job.rows, job.settings, job.stock, job.priority, nullptr, codeSteps);
  if (plan.ok())
    keepOffcuts(*plan.value, job.settings.offcut);
  return plan;
}

Answer answer(std::string_view bytes, const std::string& name, const Overrides& given,
              std::int64_t codeSteps) {
  Opened opened = open(replaceLoneSurrogates(decode(bytes)));
  if (opened.status == Opened::notJson)
    return {2, name + " is not JSON: " + opened.error};
  if (opened.status == Opened::notProject)
    return {2, name + " is not a project file: it needs a \"rows\" list of rows of 5 to 7 values"};
  Inputs& inputs = opened.inputs;
  for (auto [value, field] : {std::pair{&given.priority, &inputs.priority},
                              {&given.offcut, &inputs.offcut},
                              {&given.trimFront, &inputs.trimFront},
                              {&given.trimEnd, &inputs.trimEnd},
                              {&given.grip, &inputs.grip}})
    if (*value)
      *field = **value;
  Result<Job> job = jobOf(std::move(inputs));
  if (!job.ok())
    return {1, failureJson(job.failure)};
  Result<Plan> result = planOf(*job.value, codeSteps);
  if (!result.ok())
    return {1, failureJson(result.failure)};
  return {0, planJson(*result.value)};
}

} // namespace qz::cli

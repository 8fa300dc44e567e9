// qz-plan's answer to the bytes of a project file: it must not crash, whatever
// it prints must be one JSON document that says what the exit says, and a
// plan must keep what every plan keeps, its quality claiming no more than
// its records show.
#include "answer.hpp"
#include "project.hpp"
#include "properties.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Runs the plan a second time: the answer holds only its JSON.
void checkPlan(std::string_view bytes) {
  qz::cli::Opened opened = qz::cli::open(qz::cli::replaceLoneSurrogates(qz::cli::decode(bytes)));
  const qz::cli::Job job = std::move(*qz::cli::jobOf(std::move(opened.inputs)).value);
  qz::Result<qz::Plan> plan = qz::cli::planOf(job);
  std::vector<std::string> faults =
      qz::test::faults(job.rows, job.settings, job.stock, job.priority, *plan.value);
  for (const std::string& fault : faults)
    std::fprintf(stderr, "%s\n", fault.c_str());
  if (!faults.empty())
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qz::cli::Answer answer = qz::cli::answer(bytes, "input");
  if (answer.exit == 2)
    return 0;
  nlohmann::json out = nlohmann::json::parse(answer.text, nullptr, false);
  bool said = out.is_object() && out.contains("ok") && out["ok"].is_boolean() &&
              out["ok"].get<bool>() == (answer.exit == 0);
  if (!said) {
    std::fprintf(stderr, "exit %d with the answer %s\n", answer.exit, answer.text.c_str());
    std::abort();
  }
  if (answer.exit == 0)
    checkPlan(bytes);
  return 0;
}

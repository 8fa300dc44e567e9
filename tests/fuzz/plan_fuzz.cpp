// qz-plan's answer to the bytes of a project file: it must not crash, and
// whatever it prints must be one JSON document that says what the exit says.
#include "answer.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
  return 0;
}

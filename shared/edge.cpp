#include "platform.h"
#include "win.h"

namespace win {

std::string edge(const std::string& url) {
  for (const char* var : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
    std::string base = platform::env(var);
    if (base.empty())
      continue;
    std::string exe = join({base, "Microsoft", "Edge", "Application", "msedge.exe"}, separator);
    // The first browser found is the one: if it will not start, that is the answer.
    if (platform::exists(exe))
      return platform::start(exe, {"--app=" + url, "--no-first-run"});
  }
  return platform::opener(url);
}

} // namespace win

/*
 * Names the per-user program folder; with LOCALAPPDATA unset the path is relative.
 */
#include "platform.h"
#include "win.h"

namespace win {

std::string appdir() {
  return join({platform::env("LOCALAPPDATA"), "QZ Cutting Optimization"}, separator);
}

} // namespace win

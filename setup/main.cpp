// The setup program's main flow: every run ends with one message and exit code 0.
#include "platform.h"
#include "setup.h"
#include "win.h"

namespace {

bool blank(const std::string& s) { return s.find_first_not_of(" \t\n\v\f\r") == std::string::npos; }

} // namespace

int main(int argc, char** argv) {
  std::string dir = win::appdir();
  if (blank(win::platform::env("LOCALAPPDATA"))) {
    win::msg("Kurulum klasörü bulunamadı.");
    return 0;
  }
  win::platform::setenv("QZ_INSTALL_DIR", dir);
  bool removing = setup::uninstalling(win::platform::arguments(argc, argv));
  win::msg(removing ? setup::uninstall() : setup::install(dir));
  return 0;
}

#pragma once
// The setup program: installs the host for the current user, or removes it
// again when its first argument is "/uninstall".
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The built-in host program and icon file.
std::string_view hostdata();
std::string_view icondata();

// What PowerShell runs to make, and to remove, the shortcuts and the entry
// in the list of installed programs. The installation folder reaches both
// through QZ_INSTALL_DIR, never through their text.
extern const std::string_view installscript;
extern const std::string_view removalscript;

bool uninstalling(const std::vector<std::string>& args);

// Each returns the one message that ends the run.
std::string install(const std::string& dir);
std::string uninstall();

} // namespace setup

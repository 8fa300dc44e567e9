#pragma once
// What each platform provides underneath edge and appdir.
#include <string>
#include <vector>

namespace win::platform {

// The value of an environment variable, "" when unset.
std::string env(const char* name);

// Whether a file-status query on path succeeds.
bool exists(const std::string& path);

// Starts program with args, standard handles on the null device, not waited
// for; on POSIX it is reaped in the background once it ends.
std::string start(const std::string& program, const std::vector<std::string>& args);

// Opens url with the desktop's URL handler when no browser program was found.
std::string opener(const std::string& url);

} // namespace win::platform

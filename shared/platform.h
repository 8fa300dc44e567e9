#pragma once
// What each platform provides underneath edge and appdir, and to setup.
#include <string>
#include <string_view>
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

// Sets an environment variable of this process, inherited by its children.
void setenv(const char* name, const std::string& value);

// The program's arguments after its name, in UTF-8.
std::vector<std::string> arguments(int argc, char** argv);

// Creates dir with mode, and its missing parents; an existing folder is no failure.
std::string mkdirs(const std::string& dir, unsigned mode);

// Writes bytes to file, created with mode or truncated when it exists.
std::string write(const std::string& file, std::string_view bytes, unsigned mode);

// Reads the whole file of the running program into bytes.
std::string self(std::string& bytes);

// Runs program, looked for only in the absolute folders of PATH, hidden, with
// this process's environment and working folder, and waits for it. With
// output, its standard output and error go together, in the order written,
// into *output; without, to the null device. A non-zero exit is an error.
std::string run(const std::string& program, const std::vector<std::string>& args,
                std::string* output);

} // namespace win::platform

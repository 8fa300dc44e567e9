// Runs powershell.exe through the platform layer as setup does, with
// arguments that need every quoting rule, and writes to the file named by
// its argument what came back: the error, a NUL, the collected output.
#include "platform.h"

#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2)
    return 2;
  std::string out;
  std::string e = win::platform::run(
      "powershell.exe", {"", "a b", "c\\\"d", "e\\", "Şükrü \\\\\"x\\\\", "tab\there"}, &out);
  std::ofstream(argv[1], std::ios::binary) << e << '\0' << out;
}

// A stand-in browser for Windows: writes its arguments, one a line in UTF-8,
// to args.txt beside itself and ends.
#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include "../record.hpp"

#include <string>

int main() {
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
  std::string text;
  for (int i = 1; i < n; ++i) {
    char out[8192];
    int len = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, out, sizeof out, nullptr, nullptr);
    text.append(out, len > 0 ? len - 1 : 0).append("\n");
  }
  record(text, L"args");
}

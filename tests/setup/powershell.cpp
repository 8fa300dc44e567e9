// A stand-in powershell.exe for Windows: writes what it was started with to
// run.txt beside itself, in UTF-8, each field closed by a NUL: the arguments
// as its C runtime split them, QZ_INSTALL_DIR, the working folder, and how
// its window was to be shown ("default" or the SW_ number). With STANDIN_FAIL
// set it then writes on both streams, more than a pipe holds, and fails.
#include <windows.h>

#include "../record.hpp"

#include <string>

namespace {

std::string utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
  return s;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i)
    text += utf8(argv[i]) + '\0';
  wchar_t buf[32768];
  DWORD n = GetEnvironmentVariableW(L"QZ_INSTALL_DIR", buf, 32768);
  text += utf8(n ? buf : L"") + '\0';
  n = GetCurrentDirectoryW(32768, buf);
  text += utf8(n ? buf : L"") + '\0';
  STARTUPINFOW si{};
  GetStartupInfoW(&si);
  text += (si.dwFlags & STARTF_USESHOWWINDOW ? std::to_string(si.wShowWindow) : "default") + '\0';
  record(text, L"run");

  if (!GetEnvironmentVariableW(L"STANDIN_FAIL", buf, 32768))
    return 0;
  auto say = [](DWORD stream, const std::string& s) {
    DWORD w = 0;
    WriteFile(GetStdHandle(stream), s.data(), static_cast<DWORD>(s.size()), &w, nullptr);
  };
  say(STD_OUTPUT_HANDLE, "one\n");
  say(STD_ERROR_HANDLE, "two\n");
  say(STD_OUTPUT_HANDLE, std::string(300000, 'x') + "\n");
  say(STD_ERROR_HANDLE, "end\n");
  return 3;
}

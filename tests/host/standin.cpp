// A stand-in browser for Windows: writes its arguments, one a line in UTF-8,
// to args.txt beside itself and ends.
#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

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
  wchar_t self[MAX_PATH];
  std::wstring dir(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  dir.resize(dir.rfind(L'\\') + 1);
  std::wstring part = dir + L"args.part", done = dir + L"args.txt";
  HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
  MoveFileExW(part.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING);
}

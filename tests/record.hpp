// How a stand-in Windows program tells its test what it was started with: the
// text goes to NAME.part beside the program, which is then renamed NAME.txt,
// so a test that waits for NAME.txt never reads it half written.
#pragma once

#include <windows.h>

#include <string>

inline void record(const std::string& text, const std::wstring& name) {
  std::wstring dir(32768, L'\0');
  dir.resize(GetModuleFileNameW(nullptr, dir.data(), static_cast<DWORD>(dir.size())));
  dir.resize(dir.rfind(L'\\') + 1);
  std::wstring part = dir + name + L".part", done = dir + name + L".txt";
  HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
  MoveFileExW(part.c_str(), done.c_str(), MOVEFILE_REPLACE_EXISTING);
}

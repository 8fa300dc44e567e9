// The Windows side.
#include "platform.h"
#include "win.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, which it builds on
#include <bcrypt.h>

namespace win {
namespace {

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring wide(const std::string& s) {
  if (s.empty())
    return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string narrow(const std::wstring& w) {
  if (w.empty())
    return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::string failure(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = n ? std::wstring(text, n) : L"error " + std::to_wstring(code);
  LocalFree(text);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' '))
    w.pop_back();
  return narrow(w);
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
    return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

} // namespace

const char separator = '\\';

void msg(const std::string& text) {
  using box = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
  std::wstring t = wide(text);
  std::wstring caption = wide("QZ CUTTING OPTIMIZATION");
  HMODULE user32 = LoadLibraryW(L"user32.dll");
  if (!user32)
    return;
  auto show = reinterpret_cast<box>(reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")));
  if (show)
    show(nullptr, text.find('\0') == std::string::npos ? t.c_str() : nullptr, caption.c_str(),
         0x40);
}

void announce(const std::string&) {}

std::string random(unsigned char* out, std::size_t n) {
  LONG s = BCryptGenRandom(nullptr, out, static_cast<ULONG>(n), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  return s >= 0 ? "" : "BCryptGenRandom failed";
}

namespace platform {

std::string env(const char* name) {
  std::wstring w = wide(name);
  DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
  if (n == 0)
    return "";
  std::wstring v(n, L'\0');
  n = GetEnvironmentVariableW(w.c_str(), v.data(), n);
  v.resize(n);
  return narrow(v);
}

bool exists(const std::string& path) {
  return GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The child gets the null device on its standard handles and inherits no
// other handle, so it never holds the listener open.
std::string start(const std::string& program, const std::vector<std::string>& args) {
  std::wstring exe = wide(program);
  std::wstring line = quote(exe);
  for (const std::string& a : args)
    line += L" " + quote(wide(a));

  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (null == INVALID_HANDLE_VALUE)
    return failure(GetLastError());

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> list(size);
  auto attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = si.StartupInfo.hStdOutput = si.StartupInfo.hStdError = null;
  bool listed = InitializeProcThreadAttributeList(attrs, 1, 0, &size) &&
                UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &null,
                                          sizeof null, nullptr, nullptr);
  if (listed)
    si.lpAttributeList = attrs;

  PROCESS_INFORMATION pi{};
  BOOL ok = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE,
                           listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                           &si.StartupInfo, &pi);
  DWORD code = GetLastError();
  if (listed)
    DeleteProcThreadAttributeList(attrs);
  CloseHandle(null);
  if (!ok)
    return program + ": " + failure(code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return "";
}

// rundll32.exe is looked for along PATH only, never in the working folder.
std::string opener(const std::string& url) {
  std::string path = env("PATH");
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find(';', i);
    if (j == std::string::npos)
      j = path.size();
    std::string dir = path.substr(i, j - i);
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
      dir = dir.substr(1, dir.size() - 2);
    std::string exe = dir.empty() ? "" : join({dir, "rundll32.exe"}, separator);
    if (!exe.empty() && (exe[0] == '\\' || (exe.size() > 1 && exe[1] == ':')) && exists(exe))
      return start(exe, {"url.dll,FileProtocolHandler", url});
    i = j + 1;
  }
  return "rundll32.exe was not found on the search path";
}

} // namespace platform
} // namespace win

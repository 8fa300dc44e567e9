// The Windows side.
#include "platform.h"
#include "win.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, which it builds on
#include <bcrypt.h>
#include <shellapi.h>

#include <algorithm>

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

namespace {

// The child inherits only its standard handles: the null device on input,
// out (the null device when none is given) on both outputs. So it never
// holds the listener open, nor the write end of another child's pipe.
std::string launch(const std::string& program, const std::vector<std::string>& args, HANDLE out,
                   bool hidden, PROCESS_INFORMATION& pi) {
  std::wstring exe = wide(program);
  std::wstring line = quote(exe);
  for (const std::string& a : args)
    line += L" " + quote(wide(a));

  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (null == INVALID_HANDLE_VALUE)
    return failure(GetLastError());
  HANDLE inherited[2] = {null, out ? out : null};

  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> list(size);
  auto attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = null;
  si.StartupInfo.hStdOutput = si.StartupInfo.hStdError = inherited[1];
  if (hidden) {
    si.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
    si.StartupInfo.wShowWindow = SW_HIDE;
  }
  bool listed = InitializeProcThreadAttributeList(attrs, 1, 0, &size) &&
                UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                          (out ? 2 : 1) * sizeof(HANDLE), nullptr, nullptr);
  if (listed)
    si.lpAttributeList = attrs;

  DWORD flags = (listed ? EXTENDED_STARTUPINFO_PRESENT : 0) | (hidden ? CREATE_NO_WINDOW : 0);
  BOOL ok = CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                           nullptr, &si.StartupInfo, &pi);
  DWORD code = GetLastError();
  if (listed)
    DeleteProcThreadAttributeList(attrs);
  CloseHandle(null);
  if (!ok)
    return program + ": " + failure(code);
  CloseHandle(pi.hThread);
  return "";
}

bool absolute(const std::string& path) {
  auto sep = [](char c) { return c == '\\' || c == '/'; };
  return (path.size() > 2 && path[1] == ':' && sep(path[2])) ||
         (path.size() > 1 && sep(path[0]) && sep(path[1]));
}

// name in an absolute folder of PATH; never in the working folder, which
// the usual search would try first.
std::string onpath(const std::string& name) {
  std::string path = env("PATH");
  for (std::size_t i = 0, j; i <= path.size(); i = j + 1) {
    j = std::min(path.find(';', i), path.size());
    std::string dir = path.substr(i, j - i);
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
      dir = dir.substr(1, dir.size() - 2);
    if (!absolute(dir))
      continue;
    std::string exe = join({dir, name}, separator);
    DWORD a = GetFileAttributesW(wide(exe).c_str());
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
      return exe;
  }
  return "";
}

std::string failed(const std::string& path) { return path + ": " + failure(GetLastError()); }

bool isdir(const std::string& path) {
  DWORD a = GetFileAttributesW(wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::string start(const std::string& program, const std::vector<std::string>& args) {
  PROCESS_INFORMATION pi{};
  std::string e = launch(program, args, nullptr, false, pi);
  if (e.empty())
    CloseHandle(pi.hProcess);
  return e;
}

std::string opener(const std::string& url) {
  std::string exe = onpath("rundll32.exe");
  if (exe.empty())
    return "rundll32.exe was not found on the search path";
  return start(exe, {"url.dll,FileProtocolHandler", url});
}

void setenv(const char* name, const std::string& value) {
  SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
}

// From the wide command line: the narrow argv holds the arguments in the
// ANSI code page, where letters outside it are lost or replaced by look-alikes.
std::vector<std::string> arguments(int, char**) {
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 1; argv && i < n; ++i)
    args.push_back(narrow(argv[i]));
  LocalFree(argv);
  return args;
}

std::string mkdirs(const std::string& dir, unsigned mode) {
  if (isdir(dir))
    return "";
  std::size_t cut = dir.find_last_not_of("\\/");
  cut = cut == std::string::npos ? 0 : dir.find_last_of("\\/", cut);
  // Stops at the root of a drive or share, which is there or cannot be made.
  if (cut != std::string::npos && cut > 0 && dir[cut - 1] != ':' && !isdir(dir.substr(0, cut)))
    if (std::string e = mkdirs(dir.substr(0, cut), mode); !e.empty())
      return e;
  // Another process may have made it in the meantime; a file in its place
  // is the clearer error.
  if (CreateDirectoryW(wide(dir).c_str(), nullptr))
    return "";
  DWORD e = GetLastError();
  if (isdir(dir))
    return "";
  return dir + ": " + failure(e == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : e);
}

// Windows knows no modes: a mode without the owner's write bit makes the
// file read-only.
std::string write(const std::string& file, std::string_view bytes, unsigned mode) {
  DWORD attrs = mode & 0200 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  HANDLE h = CreateFileW(wide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, CREATE_ALWAYS, attrs, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return failed(file);
  while (!bytes.empty()) {
    DWORD n = 0;
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!WriteFile(h, bytes.data(), chunk, &n, nullptr)) {
      std::string e = failed(file);
      CloseHandle(h);
      return e;
    }
    bytes.remove_prefix(n);
  }
  return CloseHandle(h) ? "" : failed(file);
}

std::string self(std::string& bytes) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0)
      return failure(GetLastError());
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::string name = narrow(path);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return failed(name);
  bytes.clear();
  char buf[65536];
  DWORD n = 0;
  BOOL ok;
  while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr)) && n > 0)
    bytes.append(buf, n);
  std::string e = ok ? "" : failed(name);
  CloseHandle(h);
  return e;
}

std::string run(const std::string& program, const std::vector<std::string>& args,
                std::string* output) {
  std::string exe = onpath(program);
  if (exe.empty())
    return program + " was not found on the search path";
  HANDLE reader = nullptr, writer = nullptr;
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  if (output && (!CreatePipe(&reader, &writer, &sa, 0) ||
                 !SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0)))
    return failed("pipe");

  // One pipe behind both outputs, so the two streams arrive in the order written.
  PROCESS_INFORMATION pi{};
  std::string e = launch(exe, args, writer, true, pi);
  if (output)
    CloseHandle(writer);
  if (!e.empty()) {
    if (output)
      CloseHandle(reader);
    return e;
  }

  // Read to the end before waiting: a child that fills the pipe would
  // otherwise wait for us while we wait for it.
  if (output) {
    output->clear();
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(reader, buf, sizeof buf, &n, nullptr) && n > 0)
      output->append(buf, n);
    CloseHandle(reader);
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  return code ? "exit status " + std::to_string(code) : "";
}

} // namespace platform
} // namespace win

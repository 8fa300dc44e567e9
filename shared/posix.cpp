// The POSIX side, for development and tests on Linux: the same behaviour
// with the desktop's own facilities in place of Windows'.
#include "platform.h"
#include "win.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace win {

const char separator = '/';

// A text that holds a NUL shows as empty, as in the message box.
void msg(const std::string& text) {
  bool shown = text.find('\0') == std::string::npos;
  std::fprintf(stderr, "QZ CUTTING OPTIMIZATION\n%s\n", shown ? text.c_str() : "");
}

void announce(const std::string& url) {
  std::printf("QZ Cutting Optimization: %s\n", url.c_str());
  std::fflush(stdout);
}

std::string random(unsigned char* out, std::size_t n) {
  while (n > 0) {
    ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return std::strerror(errno);
    }
    out += got;
    n -= static_cast<std::size_t>(got);
  }
  return "";
}

namespace platform {
namespace {

// The child gets the null device on standard input, out (or the null
// device) on standard output and error, and none of our other descriptors,
// so it never holds the host's listener open. Returns the spawn error.
int launch(const std::string& path, const std::string& program,
           const std::vector<std::string>& args, int out, bool search, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int e = search ? posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ)
                 : posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return e;
}

std::string spawn(const std::string& program, const std::vector<std::string>& args, bool search,
                  pid_t& pid) {
  int e = launch(program, program, args, -1, search, pid);
  return e ? program + ": " + std::strerror(e) : "";
}

// The address is already on standard output, so a browser that does not
// come up is no reason to stop serving.
void unopened(const std::string& why) {
  std::fprintf(stderr, "%s; open the address above in a browser\n", why.c_str());
}

// Waits for a started program in the background, so it leaves no zombie,
// and says so when it ends with a failure.
void reap(pid_t pid, const std::string& program) {
  std::thread([pid, program] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
      if (errno != EINTR)
        return;
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      unopened(program + ": exit status " + std::to_string(WEXITSTATUS(status)));
    else if (WIFSIGNALED(status))
      unopened(program + ": signal " + std::to_string(WTERMSIG(status)));
  }).detach();
}

} // namespace

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string start(const std::string& program, const std::vector<std::string>& args) {
  pid_t pid;
  std::string e = spawn(program, args, false, pid);
  if (e.empty())
    reap(pid, program);
  return e;
}

// Without a desktop to open it, the address printed at start is the way in.
std::string opener(const std::string& url) {
  pid_t pid;
  if (std::string e = spawn("xdg-open", {url}, true, pid); !e.empty())
    unopened(e);
  else
    reap(pid, "xdg-open");
  return "";
}

void setenv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

std::vector<std::string> arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

namespace {

std::string failed(const std::string& path) { return path + ": " + std::strerror(errno); }

bool isdir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An executable file in an absolute folder of PATH; never one found through
// a relative entry, which would name the working folder.
std::string onpath(const std::string& name) {
  std::string path = env("PATH");
  for (std::size_t i = 0, j; i <= path.size(); i = j + 1) {
    j = std::min(path.find(':', i), path.size());
    std::string dir = path.substr(i, j - i);
    if (dir.empty() || dir[0] != '/')
      continue;
    std::string exe = join({dir, name}, separator);
    struct stat st;
    if (::stat(exe.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(exe.c_str(), X_OK) == 0)
      return exe;
  }
  return "";
}

} // namespace

std::string mkdirs(const std::string& dir, unsigned mode) {
  if (isdir(dir))
    return "";
  std::size_t cut = dir.find_last_not_of('/');
  cut = cut == std::string::npos ? 0 : dir.find_last_of('/', cut);
  if (cut != std::string::npos && cut > 0)
    if (std::string e = mkdirs(dir.substr(0, cut), mode); !e.empty())
      return e;
  // Another process may have made it in the meantime; a file in its place
  // is the clearer error.
  if (::mkdir(dir.c_str(), mode) == 0)
    return "";
  int e = errno;
  if (isdir(dir))
    return "";
  return dir + ": " + std::strerror(e == EEXIST ? ENOTDIR : e);
}

std::string write(const std::string& file, std::string_view bytes, unsigned mode) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0)
    return failed(file);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      std::string e = failed(file);
      ::close(fd);
      return e;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return ::close(fd) == 0 ? "" : failed(file);
}

// The link names the file this process was started from, even after it has
// been moved or replaced.
std::string self(std::string& bytes) {
  const std::string exe = "/proc/self/exe";
  int fd = ::open(exe.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return failed(exe);
  bytes.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      std::string e = failed(exe);
      ::close(fd);
      return e;
    }
    if (n == 0)
      break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return "";
}

std::string run(const std::string& program, const std::vector<std::string>& args,
                std::string* output) {
  std::string exe = onpath(program);
  if (exe.empty())
    return program + " was not found on the search path";
  int pipe[2] = {-1, -1};
  if (output && ::pipe2(pipe, O_CLOEXEC) != 0)
    return failed("pipe");

  // One pipe behind both streams, so they arrive in the order written.
  pid_t pid;
  int e = launch(exe, program, args, output ? pipe[1] : -1, false, pid);
  if (output)
    ::close(pipe[1]);
  if (e) {
    if (output)
      ::close(pipe[0]);
    return exe + ": " + std::strerror(e);
  }

  // Read to the end before waiting: a child that fills the pipe would
  // otherwise wait for us while we wait for it.
  if (output) {
    output->clear();
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(pipe[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      output->append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
  }
  int status;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return failed(exe);
  if (WIFSIGNALED(status))
    return std::string("signal: ") + strsignal(WTERMSIG(status));
  if (WEXITSTATUS(status) != 0)
    return "exit status " + std::to_string(WEXITSTATUS(status));
  return "";
}

} // namespace platform
} // namespace win

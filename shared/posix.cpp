// The POSIX side, for development and tests on Linux: the same behaviour
// with the desktop's own facilities in place of Windows'.
#include "platform.h"
#include "win.h"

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

// The child gets the null device on its standard handles and none of the
// host's other descriptors, so it never holds the listener open.
std::string spawn(const std::string& program, const std::vector<std::string>& args, bool search,
                  pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int e = search ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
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

} // namespace platform
} // namespace win

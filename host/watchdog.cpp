/*
 * Ends the process when the last renewal is more than 900 seconds old, checked once a minute.
 */
#include "launcher.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace launcher {

std::int64_t unixnow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool idle(std::int64_t now, std::int64_t last) { return now - last > 900; }

void watchdog(const std::atomic<std::int64_t>& last) {
  auto tick = std::chrono::steady_clock::now();
  for (;;) {
    // Stepping a fixed tick keeps the time spent checking from delaying later checks.
    tick += std::chrono::seconds(60);
    std::this_thread::sleep_until(tick);
    if (idle(unixnow(), last.load()))
      end();
  }
}

void end() {
  // _Exit runs no destructors or exit handlers, so buffered output is flushed first.
  std::fflush(nullptr);
  std::_Exit(0);
}

} // namespace launcher

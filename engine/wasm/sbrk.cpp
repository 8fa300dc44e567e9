// malloc's break moves page by page, but the module's memory under it grows
// in large steps: the browser checks its heaps at every grow, and a large
// plan grown 64 KiB at a time spent most of its time in garbage collection.
// Replaces wasi-libc's sbrk, which grows by exactly what is asked.
#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uintptr_t pageSize = 65536;
constexpr std::uintptr_t leastStep = (16u << 20) / pageSize;
std::uintptr_t brk = 0;

std::uintptr_t memoryEnd() { return __builtin_wasm_memory_size(0) * pageSize; }

} // namespace

extern "C" void* sbrk(std::intptr_t increment) {
  if (brk == 0)
    brk = memoryEnd();
  // malloc never gives memory back, as with wasi-libc's own sbrk.
  if (increment < 0)
    return reinterpret_cast<void*>(-1);
  std::uintptr_t old = brk, end = memoryEnd();
  if (increment > 0 && old + static_cast<std::uintptr_t>(increment) > end) {
    std::uintptr_t need =
        (old + static_cast<std::uintptr_t>(increment) - end + pageSize - 1) / pageSize;
    std::uintptr_t step = std::max({need, leastStep, end / pageSize / 2});
    if (__builtin_wasm_memory_grow(0, step) == SIZE_MAX &&
        __builtin_wasm_memory_grow(0, need) == SIZE_MAX) {
      return reinterpret_cast<void*>(-1);
    }
  }
  brk = old + static_cast<std::uintptr_t>(increment);
  return reinterpret_cast<void*>(old);
}

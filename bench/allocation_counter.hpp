#pragma once
// Counts heap allocations for the benchmark program that includes it (once: it replaces the global
// operator new of the whole program). Counting is on while a Counting object lives, or between
// AllocationCounter::Start and Stop.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_alloc {
inline std::atomic<long> g_allocations{0};
inline bool g_counting = false;
}  // namespace bench_alloc

// Out of line, so that the compiler does not pair the malloc inside with deletes it inlines elsewhere.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (bench_alloc::g_counting) ++bench_alloc::g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace bench_alloc {

// Allocations made since the last Start.
inline long Count() { return g_allocations; }
inline void Start() {
  g_allocations = 0;
  g_counting = true;
}
inline void Stop() { g_counting = false; }

struct Counting {
  Counting() { Start(); }
  ~Counting() { Stop(); }
  Counting(const Counting&) = delete;
  Counting& operator=(const Counting&) = delete;
};

}  // namespace bench_alloc

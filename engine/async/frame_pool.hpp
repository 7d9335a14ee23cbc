#pragma once
// Recycling allocator for coroutine frames and task states. Tasks are created and dropped by the
// thousand per second (every await of an eager task makes one), so frames come from per-size free lists
// instead of the general heap. Main thread only, like everything that touches tasks. Inline: a fresh
// task costs a few nanoseconds and a call into another object file would be a good part of it.
//
// Sanitizer builds bypass the pool, so that a frame used after its release is still reported.

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_FRAME_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_FRAME_POOL_OFF 1
#endif
#endif

namespace engine::detail {

struct FramePoolBlock {
  FramePoolBlock* next;
};

// The free lists, one per size class. They keep their blocks until exit, then return them, so that leak
// checkers see a clean heap; blocks released by other static destructors after that go to the heap.
struct FramePoolLists {
  static constexpr std::size_t kClasses = 16;  // blocks up to 1 KiB are pooled; larger frames use the heap
  FramePoolBlock* heads[kClasses] = {};
  bool closed = false;
  constexpr FramePoolLists() = default;
  ~FramePoolLists();
};

// Constant-initialised: no guard on the hot path.
constinit inline FramePoolLists g_framePoolLists{};

class FramePool {
 public:
  static void* Allocate(std::size_t bytes) {
#ifndef ENGINE_FRAME_POOL_OFF
    const std::size_t cls = ClassOf(bytes);
    if (cls < kClasses && !g_framePoolLists.closed) {
      if (Block* block = g_framePoolLists.heads[cls]) {
        g_framePoolLists.heads[cls] = block->next;
        return block;
      }
      return ::operator new((cls + 1) * kGranule);
    }
#endif
    return ::operator new(bytes);
  }

  // `bytes` must be the size given to Allocate.
  static void Free(void* p, std::size_t bytes) noexcept {
    if (!p) return;
#ifndef ENGINE_FRAME_POOL_OFF
    const std::size_t cls = ClassOf(bytes);
    if (cls < kClasses && !g_framePoolLists.closed) {
      g_framePoolLists.heads[cls] = ::new (p) Block{g_framePoolLists.heads[cls]};
      return;
    }
#else
    (void)bytes;
#endif
    ::operator delete(p);
  }

 private:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kClasses = FramePoolLists::kClasses;
  using Block = FramePoolBlock;

  static constexpr std::size_t ClassOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kGranule; }
};

}  // namespace engine::detail

#pragma once
// Recycling allocator for coroutine frames and task states. Tasks are created and dropped by the
// thousand per second (every await of an eager task makes one), so frames come from per-size free lists
// instead of the general heap. Main thread only, like everything that touches tasks.
//
// Sanitizer builds bypass the pool, so that a frame used after its release is still reported.

#include <cstddef>

namespace engine::detail {

class FramePool {
 public:
  static void* Allocate(std::size_t bytes);
  // `bytes` must be the size given to Allocate.
  static void Free(void* p, std::size_t bytes) noexcept;
};

}  // namespace engine::detail

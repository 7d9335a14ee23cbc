#include "engine/async/frame_pool.hpp"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_FRAME_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_FRAME_POOL_OFF 1
#endif
#endif

namespace engine::detail {
namespace {

#ifndef ENGINE_FRAME_POOL_OFF
constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 16;  // blocks up to 1 KiB are pooled; larger frames use the heap

struct FreeBlock {
  FreeBlock* next;
};

// Keeps the free blocks until exit, then returns them, so leak checkers see a clean heap.
struct Lists {
  FreeBlock* heads[kClasses] = {};
  // Frames released by other static destructors after this one go straight to the heap.
  bool closed = false;
  ~Lists() {
    closed = true;
    for (FreeBlock*& head : heads) {
      while (head) {
        FreeBlock* next = head->next;
        ::operator delete(head);
        head = next;
      }
    }
  }
};

Lists& FreeLists() {
  static Lists lists;
  return lists;
}
#endif

}  // namespace

void* FramePool::Allocate(std::size_t bytes) {
#ifndef ENGINE_FRAME_POOL_OFF
  Lists& lists = FreeLists();
  const std::size_t cls = bytes == 0 ? 0 : (bytes + kGranule - 1) / kGranule - 1;
  if (cls < kClasses && !lists.closed) {
    FreeBlock*& head = lists.heads[cls];
    if (head) {
      FreeBlock* block = head;
      head = block->next;
      return block;
    }
    return ::operator new((cls + 1) * kGranule);
  }
#endif
  return ::operator new(bytes);
}

void FramePool::Free(void* p, std::size_t bytes) noexcept {
  if (!p) return;
#ifndef ENGINE_FRAME_POOL_OFF
  Lists& lists = FreeLists();
  const std::size_t cls = bytes == 0 ? 0 : (bytes + kGranule - 1) / kGranule - 1;
  if (cls < kClasses && !lists.closed) {
    FreeBlock*& head = lists.heads[cls];
    head = ::new (p) FreeBlock{head};
    return;
  }
#else
  (void)bytes;
#endif
  ::operator delete(p);
}

}  // namespace engine::detail

/*
 * Returns the pooled blocks to the heap at exit and sends later frees straight there.
 */
#include "engine/async/frame_pool.hpp"

namespace engine::detail {

FramePoolLists::~FramePoolLists() {
  closed = true;
  for (FramePoolBlock*& head : heads) {
    while (head) {
      FramePoolBlock* next = head->next;
      ::operator delete(head);
      head = next;
    }
  }
}

}  // namespace engine::detail

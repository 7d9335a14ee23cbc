#include "engine/core/session.hpp"

#include <algorithm>

namespace engine {

namespace detail {
std::size_t NextSessionSlot() {
  static std::size_t next = 0;
  return next++;
}
}  // namespace detail

namespace {
std::uint64_t NextSessionId() {
  static std::uint64_t last = 0;
  return ++last;
}
}  // namespace

Session::Session() : id_(NextSessionId()) {}

Session::~Session() { Close(); }

void Session::Add(std::size_t slot, void* object, void (*destroy)(void*)) {
  if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
  entries_.push_back({slot, object, destroy});
  bySlot_[slot] = object;
}

void* Session::Release(std::size_t slot) {
  if (slot >= bySlot_.size() || !bySlot_[slot]) return nullptr;
  void* object = std::exchange(bySlot_[slot], nullptr);
  entries_.erase(std::find_if(entries_.begin(), entries_.end(), [slot](const Entry& e) { return e.slot == slot; }));
  return object;
}

void Session::Close() {
  closing_ = true;
  // One at a time, taken out before it ends: a destructor that looks up another registration finds only
  // those still alive, and one that ends an earlier registration itself (Replace) leaves no stale entry.
  while (!entries_.empty()) {
    const Entry last = entries_.back();
    entries_.pop_back();
    bySlot_[last.slot] = nullptr;
    last.destroy(last.object);
  }
}

}  // namespace engine

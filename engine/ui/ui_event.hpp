#pragma once
// A list of listeners for a UI event (a button's click). Listeners run in the order they were added;
// adding or removing listeners from inside a listener is safe (an added one first hears the next event).

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
 public:
  using ListenerId = std::uint64_t;
  using Listener = std::function<void(Args...)>;

  ListenerId AddListener(Listener fn) {
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void RemoveListener(ListenerId id) {
    for (auto& l : listeners_)
      if (l.id == id) l.id = 0;
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& l : listeners_) l.id = 0;
    Compact();
  }
  std::size_t listenerCount() const {
    std::size_t n = 0;
    for (const auto& l : listeners_) n += l.id != 0;
    return n;
  }
  void Invoke(Args... args) {
    ++invoking_;
    const std::size_t n = listeners_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (listeners_[i].id == 0) continue;
      Listener fn = listeners_[i].fn;  // the vector may grow inside the call
      fn(args...);
    }
    --invoking_;
    Compact();
  }

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  void Compact() {
    if (invoking_ == 0) std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
  }
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  int invoking_ = 0;
};

}  // namespace engine

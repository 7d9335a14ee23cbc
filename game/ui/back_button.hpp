#pragma once
// The phone's back button (Escape on a keyboard, "AC Back" on Android): the screens that can step back
// subscribe while they are shown, and a press goes to the latest subscriber first. A handler returns true
// when it used the press, which then reaches nobody else; one that returns false passes it on.
//
// The keyboard is watched only while somebody listens. The subscribers belong to the engine run: a run
// starts with none, and between runs Subscribe throws std::logic_error and Press reaches nobody. Main
// thread only.

#include <functional>
#include <string_view>

#include "engine/reactive/disposable.hpp"

namespace game {

class BackButton {
 public:
  using Handler = std::function<bool()>;

  // The key names that count as a back press.
  static bool IsBackKey(std::string_view key);

  static engine::Disposable Subscribe(Handler handler);
  // One press, as the keyboard would give it; true when a handler used it (tests call it directly).
  static bool Press();
  static std::size_t subscriberCount();
};

}  // namespace game

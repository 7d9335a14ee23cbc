#pragma once
// A click listener on a button (standard or of the older kit: anything with an `onClick` event) as a
// Disposable, so that a bag ends the binding with the lifetime it stands for.

#include <functional>

#include "engine/core/ref.hpp"
#include "engine/reactive/disposable.hpp"

namespace game {

template <class B>
engine::Disposable BindClick(B& button, std::function<void()> onClick) {
  engine::Ref<B> target(&button);
  const auto id = button.onClick.AddListener(std::move(onClick));
  return engine::Disposable::FromAction([target, id] {
    if (B* b = target.Get()) b->onClick.RemoveListener(id);
  });
}

}  // namespace game

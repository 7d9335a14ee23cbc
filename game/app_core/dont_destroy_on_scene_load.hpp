#pragma once
// Keeps its object's root alive across scene loads (the loading screen outlives its own scene).

#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"

namespace game {

class DontDestroyOnSceneLoad final : public engine::Behaviour {
  ENGINE_OBJECT(DontDestroyOnSceneLoad, engine::Behaviour)

 public:
  void OnCreate() override {
    engine::Engine::Current().DontDestroyOnLoad(transform().root().gameObject());
  }
};

}  // namespace game

#pragma once
// Connects the round flow to the layers above it: the start-up switch and the gameplay and round-end
// windows. Lives beside AppCore in the game scene.

#include "engine/async/task.hpp"
#include "engine/core/behaviour.hpp"

namespace game {

class GameScreens final : public engine::Behaviour {
  ENGINE_OBJECT(GameScreens, engine::Behaviour)

 public:
  void OnCreate() override;

 private:
  static engine::Task<> Bind();
};

}  // namespace game

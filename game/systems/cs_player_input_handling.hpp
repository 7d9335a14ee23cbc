#pragma once
// Hands the gesture manager's drags to every hero's CPlayerInputHandler, unchanged. The forwarding lives
// in the component's LifetimeDisposables: disabling the component ends it at once, before the entity
// leaves the system at the end of the frame. A drag that began before the hero joined is not announced
// to it; its later movements are.

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "framework/core/ecs/on_component_system.hpp"
#include "framework/modules/input/m_input.hpp"
#include "game/components/c_player_input_handler.hpp"

namespace game {

class CSPlayerInputHandling final : public corvane::OnComponentSystem<CPlayerInputHandler> {
  ENGINE_OBJECT(CSPlayerInputHandling, corvane::OnComponentSystem<CPlayerInputHandler>)

 public:
  engine::Task<> OnSystemEnable() override;
  void OnComponentRegistered(CPlayerInputHandler& component) override;

 private:
  engine::Ref<corvane::MInput> _input;
};

}  // namespace game

#pragma once
// Announces the hero when it enters play: the level manager's Player and the camera's focus. The last
// hero stays announced after it leaves, until the next one enters.

#include "engine/async/task.hpp"
#include "framework/core/ecs/on_entity_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "game/components/c_player.hpp"

namespace game {

class MCamera;
class MGame;
class MWorld;

class ESPlayer final : public corvane::OnEntitySystem {
  ENGINE_OBJECT(ESPlayer, corvane::OnEntitySystem)
  CORVANE_ON_ENTITIES_WITH_COMPONENTS(CPlayer)

 public:
  engine::Task<> OnSystemEnable() override;
  void OnEntityRegistered(corvane::Entity& entity) override;

 private:
  engine::Ref<MGame> _game;
  engine::Ref<MWorld> _world;
  engine::Ref<MCamera> _camera;
};

}  // namespace game

/*
 * Resolves the game, world and camera managers on enable, then hands each registered hero on: its
 * CPlayer goes to the world manager as Player, its entity to the camera as focus target; a manager
 * that is absent is skipped.
 */
#include "game/systems/es_player.hpp"

#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"

namespace game {

engine::Task<> ESPlayer::OnSystemEnable() {
  _game = engine::Ref<MGame>(co_await corvane::Managers::ResolveAsync<MGame>());
  _world = engine::Ref<MWorld>(co_await corvane::Managers::ResolveAsync<MWorld>());
  _camera = engine::Ref<MCamera>(co_await corvane::Managers::ResolveAsync<MCamera>());
}

void ESPlayer::OnEntityRegistered(corvane::Entity& entity) {
  if (MWorld* world = _world.Get()) world->Player = engine::Ref<CPlayer>(entity.EComponent<CPlayer>());
  if (MCamera* camera = _camera.Get()) camera->InitFocusTarget(entity);
}

}  // namespace game

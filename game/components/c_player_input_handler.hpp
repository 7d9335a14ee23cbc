#pragma once
// The screen's drag gestures as they reach the hero (screen pixels, origin bottom-left). Forwarded from
// the gesture manager by CSPlayerInputHandling while the component is enabled.

#include "engine/core/math.hpp"
#include "engine/reactive/command_stream.hpp"
#include "framework/core/ecs/entity_component.hpp"

namespace game {

class CPlayerInputHandler final : public corvane::EntityComponent<CPlayerInputHandler> {
  ENGINE_OBJECT(CPlayerInputHandler, corvane::EntityComponent<CPlayerInputHandler>)

 public:
  engine::CommandStream<engine::Vec2> OnBeginDrag;
  engine::CommandStream<engine::Vec2> OnDrag;
  engine::CommandStream<engine::Vec2> OnEndDrag;
};

}  // namespace game

#pragma once

#include <cstdint>

#include "engine/core/hook_order.hpp"

namespace engine {

// The points of the frame where services hook in, in the order the loop reaches them (Engine::Step):
//   PlatformEvents, Input, [OnStart, OnUpdate] Update,
//   per physics step: [OnFixedUpdate] FixedUpdate, Physics,
//   Animation, [OnLateUpdate] LateUpdate, Render, EndOfFrame, [deferred destruction].
enum class FrameStage : std::uint8_t {
  PlatformEvents,
  Input,
  Update,
  FixedUpdate,
  Physics,
  Animation,
  LateUpdate,
  Render,
  EndOfFrame,
};
inline constexpr int kFrameStageCount = 9;

}  // namespace engine

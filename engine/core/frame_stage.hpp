#pragma once

#include <cstdint>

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

// Order of the services inside the update-timed stages (lower runs first).
namespace hook_order {
inline constexpr int kStreams = 0;     // per-frame / per-step / per-after-update streams
inline constexpr int kTasks = 100;     // resumed delays and "next frame" awaits
inline constexpr int kTimers = 200;
inline constexpr int kTweens = 300;
inline constexpr int kRoutines = 400;
}  // namespace hook_order

}  // namespace engine

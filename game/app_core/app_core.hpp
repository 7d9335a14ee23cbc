#pragma once
// The start-up driver of the game scene. Once, before the scene's first frame, it applies the run-time
// settings and runs the start sequence, in this fixed order: preload, every manager registered (or timed
// out), every system initialised, the level behind the menu when the start-up switch says so, then
// AppInitialized, the main window, the fade lifted over a second, black as the fade colour from then on,
// the default music, and the publisher SDK's set-up.

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/observable_value.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace game {

class AppCore final : public corvane::MBWithLog {
  ENGINE_OBJECT(AppCore, corvane::MBWithLog)

 public:
  static constexpr int TARGET_FRAME_RATE = 60;
  static constexpr float FADE_OUT_DURATION = 1.f;

  // False until the start sequence has finished its core steps; set true once, never back. Kept per
  // engine session, so that each engine (one per test) starts with false.
  static engine::ObservableValue<bool>& AppInitialized();

  // Frame rate target; in a release build also the first finger only and the logger off.
  static void SetAppParameters();

  void OnCreate() override;
  void OnStart() override;

 private:
  // Runs the start sequence; when it fails, logs why and shows it on the loading screen.
  static engine::Task<> RunStartSequence(engine::Ref<AppCore> self);
  static engine::Task<> StartSequence(engine::Ref<AppCore> self);
};

}  // namespace game

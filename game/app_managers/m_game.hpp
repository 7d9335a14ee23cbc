#pragma once
// MGame runs a round: it starts it when the player presses play, listens for the first of the two
// outcomes (every enemy down, or the hero shot) and ends the round: vibration, a short pause after a
// victory, the round-finished signal, the saved level advance, the round-end window. The live outcome
// subscriptions are what marks a round as in play.

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/app_managers/round_screens.hpp"

namespace game {

class MData;
class MWorld;

class MGame final : public corvane::Manager<MGame> {
  ENGINE_OBJECT(MGame, corvane::Manager<MGame>)

 public:
  // Seconds of the screen fade before a level is built at launch, and of its lifting afterwards.
  static constexpr float LAUNCH_FADE_IN = 0.5f;
  static constexpr float LAUNCH_FADE_OUT = 1.f;
  // Scaled seconds between a victory and its announcement.
  static constexpr float VICTORY_PAUSE = 0.5f;
  // Seconds to wait for the round-end window to exist.
  static constexpr float ROUND_END_WINDOW_TIMEOUT = 30.f;

  engine::CommandStream<> OnRoundStarted;
  // True for a victory; fired once per round, before the level advance.
  engine::CommandStream<bool> OnRoundFinished;
  // Fired by the enemies' system when the last enemy dies.
  engine::CommandStream<> WinConditionReached;
  // Fired by the hero's control system when the hero is shot.
  engine::CommandStream<> LoseConditionReached;

  // Called by the main window's play button. Not guarded against a second call during the first.
  engine::Task<> LaunchRound();
  // Called only by the outcome subscriptions.
  engine::Task<> EndRound(bool victory);
  // Round-start hook; nothing to do yet.
  engine::Task<> StartGameplay() { return engine::Task<>::Completed(); }
  // The pause at the end of a round: VICTORY_PAUSE after a victory, none after a defeat.
  engine::Task<> FinishGameplay(bool victory);
  void BindWin();
  void BindLose();

  void SetRoundScreens(RoundScreens screens) { screens_ = std::move(screens); }
  // The object carrying the game's systems (scene data; the round flow does not use it).
  engine::SceneObject* gameSystems() const { return gameSystems_.Get(); }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;

 private:
  engine::Ref<engine::SceneObject> gameSystems_;
  engine::SubscriptionBag roundDisposables_;
  MWorld* world_ = nullptr;
  MData* data_ = nullptr;
  RoundScreens screens_;
};

}  // namespace game

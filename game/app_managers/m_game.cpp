/*
 * Carries a round from launch to its end window. LaunchRound gets the level built behind a fade
 * unless the menu has built it, opens the gameplay window and arms one win and one lose
 * subscription. Whichever fires first runs EndRound, which drops both through the shared
 * roundDisposables_.
 */
#include "game/app_managers/m_game.hpp"

#include <exception>
#include <stdexcept>

#include "engine/async/delay.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/app_managers/vibrations.hpp"

namespace game {

void MGame::VisitFields(engine::FieldVisitor& v) {
  corvane::Manager<MGame>::VisitFields(v);
  v.Field("_gameSystems", gameSystems_);
}

engine::Task<> MGame::ManagerInitialization() {
  const SetUp stillOurs = CurrentSetUp();
  MWorld* world = co_await corvane::Managers::ResolveAsync<MWorld>();
  if (!stillOurs) co_return;
  world_ = world;
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (!stillOurs) co_return;
  data_ = data;
}

engine::Task<> MGame::LaunchRound() {
  // Drops outcome subscriptions left by an earlier launch, so that one outcome does not run
  // EndRound twice.
  roundDisposables_.Clear();
  if (!world_) throw std::logic_error("MGame cannot launch a round: MWorld did not register");
  // An unset hook counts as false, and the level is then built here.
  const bool levelBuiltInMenu = screens_.levelBuiltInMenu && screens_.levelBuiltInMenu();
  if (!levelBuiltInMenu) {
    co_await corvane::UIM::Fade(LAUNCH_FADE_IN);
    // A level that cannot be built ends the launch with its reason, but never behind a black screen.
    std::exception_ptr failed;
    try {
      co_await world_->LoadLevel();
    } catch (...) {
      failed = std::current_exception();
    }
    // Not awaited: the gameplay window opens, or the error goes to the caller, while the screen is
    // still clearing.
    corvane::UIM::FadeOut(LAUNCH_FADE_OUT).Forget();
    if (failed) std::rethrow_exception(failed);
  }
  if (screens_.openGameplayWindow)
    screens_.openGameplayWindow().Forget();
  else
    LogWarning("No gameplay window is wired to open");
  co_await StartGameplay();
  BindWin();
  BindLose();
  // Sent after both outcomes are bound, so an outcome that a listener raises right here is already
  // heard.
  OnRoundStarted.Execute();
  world_->LevelLoaded = false;
}

void MGame::BindWin() {
  roundDisposables_.Add(WinConditionReached.First().Subscribe([this] { EndRound(true).Forget(); }));
}

void MGame::BindLose() {
  roundDisposables_.Add(LoseConditionReached.First().Subscribe([this] { EndRound(false).Forget(); }));
}

engine::Task<> MGame::FinishGameplay(bool victory) {
  if (victory) co_await engine::Delay(VICTORY_PAUSE);
}

engine::Task<> MGame::EndRound(bool victory) {
  // Only the first outcome of a round counts: both subscriptions end here.
  roundDisposables_.Clear();
  Vibrations::PlayVibration(victory ? VibrationsTypes::RoundWin : VibrationsTypes::RoundLose);
  co_await FinishGameplay(victory);
  OnRoundFinished.Execute(victory);
  if (victory) {
    if (!data_) throw std::logic_error("MGame cannot save the won level: MData did not register");
    // Saved before the window below is awaited, so a process killed while that window is open
    // keeps the win.
    data_->Level = data_->Level.Value() + 1;
  }
  if (screens_.openRoundEndWindow)
    co_await screens_.openRoundEndWindow(victory);
  else
    LogWarning("No round-end window is wired to open");
}

}  // namespace game

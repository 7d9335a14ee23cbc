/*
 * Keeps the round count and the win and loss streaks in MData, updated from MGame's round-finished
 * signal. Start-up looks up MData before it subscribes to that signal, so the handler never runs
 * ahead of the lookup. The lengths that end a streak come from the config, which must be set for
 * the manager to register.
 */
#include "game/app_managers/m_dynamic_difficulty.hpp"

#include "engine/core/log.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"

namespace game {

void MDynamicDifficulty::VisitFields(engine::FieldVisitor& v) {
  corvane::Manager<MDynamicDifficulty>::VisitFields(v);
  v.Field("_difConfig", difConfig_);
}

engine::Task<> MDynamicDifficulty::ManagerInitialization() {
  if (!difConfig_) {
    engine::Log::Error("[DynamicDifficultyManager]: Difficulty config is not stated");
    AbortRegistration();
    co_return;
  }
  // Taken before the first wait and tested after each one: once it is false, the start ends
  // without storing a pointer or subscribing.
  const SetUp stillOurs = CurrentSetUp();
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (!stillOurs) co_return;
  data_ = data;
  MGame* game = co_await corvane::Managers::ResolveAsync<MGame>();
  if (!stillOurs) co_return;
  game_ = game;
  // A missing MGame (timed out, logged) leaves rounds uncounted rather than failing the start-up.
  if (game_) LifetimeDisposables.Add(game_->OnRoundFinished.Subscribe([this](bool won) { AdjustDifficulty(won); }));
}

void MDynamicDifficulty::AdjustDifficulty(bool roundWon) {
  if (!data_) return;
  const DynamicDifficultyConfig& cfg = *difConfig_;
  MData& d = *data_;
  d.RoundsPlayed = d.RoundsPlayed.Value() + 1;
  // The count is raised first: with a setting of 3, rounds 1 to 3 leave the streaks alone and
  // round 4 is the first to touch them.
  if (d.RoundsPlayed.Value() <= cfg.MatchesCoundStartAfter) return;
  if (roundWon) {
    d.WinsInARow = d.WinsInARow.Value() + 1;
    d.LosesInARow = 0;
    if (d.WinsInARow.Value() < cfg.WinsInARowToIncreaseDifficulty) return;
  } else {
    d.WinsInARow = 0;
    d.LosesInARow = d.LosesInARow.Value() + 1;
    if (d.LosesInARow.Value() < cfg.LosesInARowToDecreaseDifficulty) return;
  }
  d.WinsInARow = 0;
  d.LosesInARow = 0;
}

}  // namespace game

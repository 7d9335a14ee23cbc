/*
 * Counts a level's dead enemies and shows the share as a bar and a text. While shown, the panel
 * follows the world's current level; FollowLevel collects that level's enemies and subscribes to
 * their deaths, and each change leads to Recount. Level subscriptions have their own bag because
 * they are replaced whenever the level changes, even in the middle of a showing.
 */
#include "game/ui/uip_round_progress.hpp"

#include "engine/core/scene_object.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_enemy.hpp"
#include "game/level/level_data.hpp"

namespace game {

std::string UIPRoundProgress::ProgressText(int down, int total) {
  return std::to_string(down) + " / " + std::to_string(total);
}

void UIPRoundProgress::VisitFields(engine::FieldVisitor& v) {
  corvane::UIWindowDependentPanel::VisitFields(v);
  v.Field("_withText", _withText);
  v.Field("_fillImage", _fillImage);
  v.Field("_progressText", _progressText);
}

engine::Task<> UIPRoundProgress::OnCreation() {
  if (engine::Text* text = _progressText.Get()) text->gameObject().SetActive(_withText);
  engine::Ref<UIPRoundProgress> self(this);
  MGame* game = co_await corvane::Managers::ResolveAsync<MGame>();
  MWorld* world = co_await corvane::Managers::ResolveAsync<MWorld>();
  // Checked after both waits, since the panel may be destroyed during either; before it only
  // locals are written.
  if (!self) co_return;
  _game = game;
  _world = world;
}

void UIPRoundProgress::OnShowBegin() {
  MWorld* world = _world.Get();
  if (!world) {
    // Without a world the panel shows "0 / 0" and an empty bar.
    FollowLevel(nullptr);
    return;
  }
  engine::Ref<UIPRoundProgress> self(this);
  // The current level arrives on subscribing, so this also does the first count of the showing.
  ShowtimeDisposables().Add(world->CurrentLevel.Subscribe([self](const engine::Ref<LevelData>& level) {
    if (UIPRoundProgress* p = self.Get()) p->FollowLevel(level.Get());
  }));
}

void UIPRoundProgress::OnHideBegin() {
  // Deaths are no longer heard while hidden; the next showing collects the enemies afresh.
  levelDisposables_.Clear();
  enemies_.clear();
}

void UIPRoundProgress::FollowLevel(LevelData* level) {
  // The old level's enemies must go first, or they would be counted into the new total.
  levelDisposables_.Clear();
  enemies_.clear();
  if (level) {
    engine::Ref<UIPRoundProgress> self(this);
    for (CEnemy* enemy : level->gameObject().GetComponentsInChildren<CEnemy>()) {
      enemies_.emplace_back(enemy);
      // Skips the current value: the count below starts from it.
      levelDisposables_.Add(enemy->IsDie.SkipCurrent().Subscribe([self](const bool&) {
        if (UIPRoundProgress* p = self.Get()) p->Recount(true);
      }));
    }
  }
  Recount(false);
}

void UIPRoundProgress::Recount(bool animate) {
  // Counted from scratch each time, so a repeated or reverted flag cannot make the number drift.
  int down = 0;
  for (const engine::Ref<CEnemy>& e : enemies_) {
    // An enemy destroyed with its level is not a dead one.
    const CEnemy* enemy = e.Get();
    if (enemy && enemy->IsDie.Value()) ++down;
  }
  down_ = down;
  total_ = static_cast<int>(enemies_.size());
  if (engine::Text* text = _progressText.Get()) text->SetText(ProgressText(down_, total_));
  engine::Image* fill = _fillImage.Get();
  if (!fill) return;
  // 3 of 4 down fills 0.75; a level without enemies gives 0 instead of dividing by zero.
  const float share = total_ > 0 ? static_cast<float>(down_) / static_cast<float>(total_) : 0.f;
  // Needed before the direct set too: a tween left from the previous level would overwrite it.
  fillTween_.Kill();
  if (!animate) {
    fill->SetFillAmount(share);
    return;
  }
  engine::Ref<engine::Image> f(fill);
  fillTween_ = engine::Tween::To([f] { return f ? f->fillAmount() : 0.f; },
                                 [f](float a) {
                                   if (f) f->SetFillAmount(a);
                                 },
                                 share, FILL_EASE)
                   .SetLink(gameObject());
}

}  // namespace game

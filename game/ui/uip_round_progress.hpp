#pragma once
// The round's progress: a bar filled by the share of the level's enemies that are down, and a text
// "down / all" (hidden for good when _withText is off). It counts the enemies of the current level once
// per level, when the panel shows or a new level is built, and then only listens to their deaths.

#include <string>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/ui/ui_panel.hpp"

namespace game {

class CEnemy;
class LevelData;
class MGame;
class MWorld;

class UIPRoundProgress final : public corvane::UIWindowDependentPanel {
  ENGINE_OBJECT(UIPRoundProgress, corvane::UIWindowDependentPanel)

 public:
  // Seconds the bar takes to catch up with a death.
  static constexpr float FILL_EASE = 0.25f;

  static std::string ProgressText(int down, int total);

  engine::Task<> OnCreation() override;
  void OnShowBegin() override;
  void OnHideBegin() override;
  void VisitFields(engine::FieldVisitor& v) override;

  int EnemiesDown() const { return down_; }
  int EnemiesInLevel() const { return total_; }

 private:
  void FollowLevel(LevelData* level);
  void Recount(bool animate);

  bool _withText = true;
  engine::Ref<engine::Image> _fillImage;
  engine::Ref<engine::Text> _progressText;
  MGame* _game = nullptr;
  engine::Ref<MWorld> _world;
  // The current level's enemies' deaths; renewed with every level.
  engine::SubscriptionBag levelDisposables_;
  std::vector<engine::Ref<CEnemy>> enemies_;
  int down_ = 0;
  int total_ = 0;
  engine::Tween fillTween_;
};

}  // namespace game

#pragma once
// The loading screen: shows an animated "Loading" text, loads "MainScene" (which replaces the loading
// scene; this object survives it), waits for the game to report that start-up is complete, then fades
// itself out over half a second and goes.
//
// When "MainScene" cannot be loaded (broken content), the screen stays and shows why in place of the
// loading text: the first error with its file and reason, so that a player in a window sees it too. So
// does a start sequence that gives up later (a level it cannot build, a manager that never registered).

#include <string>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"

namespace game {

class AppLoader final : public engine::Behaviour {
  ENGINE_OBJECT(AppLoader, engine::Behaviour)

 public:
  static constexpr const char* GAME_SCENE = "MainScene";
  static constexpr float TEXT_PERIOD = 0.3f;
  static constexpr float FADE_DURATION = 0.5f;

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(engine::FieldVisitor& v) override { v.Field("_loadingText", _loadingText); }

  // Starts the endless text animation, owned by this behaviour's lifetime.
  void LoadingTextAnimation();

  // Why the game could not start (the first content error, "file: where: reason"); empty while nothing
  // failed.
  const std::string& startFailure() const { return startFailure_; }

  // Stops the animation and puts the first of `errors` (and how many more there are) on screen. Also
  // called by the start sequence when it gives up after the game scene loaded.
  void ShowStartFailure(const std::vector<std::string>& errors);

 private:
  static engine::Task<> Load(engine::Ref<AppLoader> self);

  engine::Ref<engine::Text> _loadingText;
  engine::Ref<engine::CanvasGroup> _cg;
  engine::SubscriptionBag lifetime_;
  std::string startFailure_;
};

}  // namespace game

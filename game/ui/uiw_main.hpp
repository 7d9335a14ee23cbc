#pragma once
// The main window: the menu between rounds, with the play button. When the level is built behind the
// menu, a blur layer covers it while the window shows (at its authored strength on every showing) and
// fades away when a round is launched. The play button hides the moment it is pressed, so a showing
// launches at most one round.

#include <memory>

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/render/material.hpp"
#include "framework/core/ui/ui_window.hpp"
#include "game/ui/kit/ui_button.hpp"

namespace game {

class MGame;

class UIWMain final : public corvane::UIWindow {
  ENGINE_OBJECT(UIWMain, corvane::UIWindow)

 public:
  static constexpr const char* BLUR_PROPERTY = "_Size";
  static constexpr float BLUR_FADE = 0.5f;

  // Bound to the play button.
  void OnPlayButtonClick();
  engine::Task<> LaunchRound();

  engine::Task<> OnCreation() override;
  void OnShowBegin() override;
  void VisitFields(engine::FieldVisitor& v) override;

  engine::SceneObject* blurObject() const { return _blurObject.Get(); }
  engine::Material* blurMaterial() const { return _blurMaterial.get(); }
  float bluredValue() const { return _bluredValue; }
  UIButton* playButton() const { return _playButton.Get(); }

 private:
  // The last level the world tried to build was refused or could not be built: there is none to play.
  static bool NoLevelToPlay();
  engine::Ref<engine::SceneObject> _blurObject;
  engine::Ref<UIButton> _playButton;
  MGame* _game = nullptr;
  std::shared_ptr<engine::Material> _blurMaterial;
  float _bluredValue = 0.f;
  engine::SubscriptionBag playBinding_;
};

}  // namespace game

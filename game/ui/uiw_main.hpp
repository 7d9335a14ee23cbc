#pragma once
// The main window: the menu between rounds, with the play button. When the level is built behind the
// menu, a blur layer covers it while the window shows and fades away when a round is launched.

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/button.hpp"
#include "framework/core/ui/ui_window.hpp"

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

 private:
  engine::Ref<engine::SceneObject> _blurObject;
  engine::Ref<engine::Button> _playButton;
  MGame* _game = nullptr;
  std::shared_ptr<engine::Material> _blurMaterial;
  float _bluredValue = 0.f;
};

}  // namespace game

/*
 * Carries the menu window from creation through each showing to the launch of a round. Creation
 * wires the play button, then waits for the round manager and clones the blur material. A launch
 * hides the button, retries a failed level, fades the blur and hands over to the round manager;
 * the next OnShowBegin undoes the hiding and the fade. The coroutines test a Ref to the window
 * after a wait before using its members again, since the window may be gone.
 */
#include "game/ui/uiw_main.hpp"

#include "engine/async/delay.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/operations/operations.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/app_operations/open_main_menu_operation.hpp"
#include "game/configs/app_parameters.hpp"
#include "game/ui/bind_click.hpp"

namespace game {

void UIWMain::VisitFields(engine::FieldVisitor& v) {
  corvane::UIWindow::VisitFields(v);
  v.Field("_blurObject", _blurObject);
  v.Field("_playButton", _playButton);
}

engine::Task<> UIWMain::OnCreation() {
  engine::Ref<UIWMain> self(this);
  if (UIButton* play = _playButton.Get()) {
    playBinding_.Add(BindClick(*play, [self] {
      if (UIWMain* w = self.Get()) w->OnPlayButtonClick();
    }));
  } else {
    LogError("No play button: a round cannot be started from the menu.");
  }
  MGame* game = co_await corvane::Managers::ResolveAsync<MGame>();
  if (!self) co_return;
  _game = game;
  engine::SceneObject* blur = _blurObject.Get();
  engine::Image* image = blur ? blur->GetComponent<engine::Image>() : nullptr;
  if (image && image->material()) {
    // A private copy, so that fading the blur affects this window only.
    _blurMaterial = image->material()->Clone();
    image->SetMaterial(_blurMaterial);
    // Read before a fade can run: the fade leaves 0 in the material, and OnShowBegin needs the
    // authored value.
    _bluredValue = _blurMaterial->GetFloat(BLUR_PROPERTY);
  } else if (blur) {
    LogWarning("The blur object carries no image with a material; the menu shows no blur.");
  }
}

void UIWMain::OnShowBegin() {
  if (UIButton* play = _playButton.Get()) play->gameObject().SetActive(true);
  if (_blurMaterial) _blurMaterial->SetFloat(BLUR_PROPERTY, _bluredValue);
  if (engine::SceneObject* blur = _blurObject.Get()) blur->SetActive(AppParameters::LoadLevelInMenu());
}

bool UIWMain::NoLevelToPlay() {
  // Without a world manager the answer is false, so LaunchRound goes on instead of building the
  // menu again.
  MWorld* world = corvane::Managers::Resolve<MWorld>();
  return world && world->LastLoadFailed();
}

void UIWMain::OnPlayButtonClick() {
  LaunchRound().Forget();
}

engine::Task<> UIWMain::LaunchRound() {
  engine::Ref<UIWMain> self(this);
  ShowtimeDisposables().Clear();
  if (UIButton* play = _playButton.Get()) play->gameObject().SetActive(false);
  if (AppParameters::LoadLevelInMenu() && NoLevelToPlay()) {
    // The level behind the menu was refused or could not be built: build it again (its problems are
    // reported again) rather than start a round on nothing; without one the menu stays as it was.
    co_await corvane::Operations::Run<OpenMainMenuOperation>();
    if (!self) co_return;
    if (NoLevelToPlay()) {
      // Called by hand to bring back the button hidden above, so the player can press again.
      OnShowBegin();
      co_return;
    }
  }
  if (AppParameters::LoadLevelInMenu()) {
    // The tween's lambdas share ownership of the material, so it stays valid for them even if the
    // window lets go of it.
    if (std::shared_ptr<engine::Material> material = _blurMaterial) {
      engine::Tween::To([material] { return material->GetFloat(BLUR_PROPERTY); },
                        [material](float size) { material->SetFloat(BLUR_PROPERTY, size); }, 0.f, BLUR_FADE)
          .SetLink(*this);
    }
    // Lasts as long as the fade; it stands outside the material test, so a menu without blur waits
    // too.
    co_await engine::Delay(BLUR_FADE);
  }
  if (!self) co_return;
  if (!_game) {
    LogError("The round cannot start: the round manager was not found.");
    co_return;
  }
  co_await _game->LaunchRound();
}

}  // namespace game

/*
 * Shows the result of a round and leads back to the main menu. Open stores the result before the
 * base window opens, because OnShowBegin reads it to pick the variant and the level number.
 * Continue and the back button both end in OnContinueButtonClick, where _leaving lets one press
 * per showing through.
 */
#include "game/ui/uiw_round_end.hpp"

#include <string>

#include "engine/core/scene_object.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/operations/operations.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_operations/open_main_menu_operation.hpp"
#include "game/ui/back_button.hpp"
#include "game/ui/bind_click.hpp"
#include "game/ui/kit/ui_view_transition.hpp"

namespace game {

std::string UIWRoundEnd::LevelText(int savedLevel, bool victory) {
  // The saved level counts from 0. In play on LEVEL 4 it is 3: a loss leaves it there and gives 3
  // + 1, a win has made it 4 and gives 4 + 0.
  return "LEVEL " + std::to_string(savedLevel + (victory ? 0 : 1));
}

void UIWRoundEnd::VisitFields(engine::FieldVisitor& v) {
  corvane::UIWindow::VisitFields(v);
  v.Field("_winVariant", _winVariant);
  v.Field("_loseVariant", _loseVariant);
  v.Field("_winLevelText", _winLevelText);
  v.Field("_loseLevelText", _loseLevelText);
  v.Field("_continueButton", _continueButton);
}

engine::Task<> UIWRoundEnd::Open(bool victory) {
  _victory = victory;
  co_await UIWindow::Open();
}

engine::Task<> UIWRoundEnd::OnCreation() {
  engine::Ref<UIWRoundEnd> self(this);
  if (engine::Button* button = _continueButton.Get()) {
    continueBinding_.Add(BindClick(*button, [self] {
      if (UIWRoundEnd* w = self.Get()) w->OnContinueButtonClick();
    }));
  } else {
    LogError("No continue button: the round-end window cannot lead back to the menu.");
  }
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (self) _data = data;
}

void UIWRoundEnd::OnShowBegin() {
  // Cleared on each showing, or a window shown again would ignore its continue button.
  _leaving = false;
  if (engine::SceneObject* win = _winVariant.Get()) win->SetActive(_victory);
  if (engine::SceneObject* lose = _loseVariant.Get()) lose->SetActive(!_victory);
  // While the data manager is not resolved, the saved level counts as 0.
  const std::string text = LevelText(_data ? _data->Level.Value() : 0, _victory);
  if (engine::Text* t = _loseLevelText.Get()) t->SetText(text);
  if (engine::Text* t = _winLevelText.Get()) t->SetText(text);
  // The content's entrance, if it has one; the window's own show does not wait for it.
  if (UIViewTransition* entrance = gameObject().GetComponentInChildren<UIViewTransition>())
    entrance->ShowTransition();
}

void UIWRoundEnd::OnShowEnd() {
  engine::Ref<UIWRoundEnd> self(this);
  // A live window answers true even when _leaving swallows the press; one already gone answers
  // false.
  ShowtimeDisposables().Add(BackButton::Subscribe([self] {
    UIWRoundEnd* w = self.Get();
    if (!w) return false;
    w->OnContinueButtonClick();
    return true;
  }));
}

void UIWRoundEnd::OnContinueButtonClick() {
  // The way back builds the next level behind a fade; a second press meanwhile would build another.
  if (_leaving) return;
  _leaving = true;
  corvane::Operations::Run<OpenMainMenuOperation>().Forget();
}

}  // namespace game

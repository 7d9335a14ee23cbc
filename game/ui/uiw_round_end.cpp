#include "game/ui/uiw_round_end.hpp"

#include <string>

#include "engine/tween/tween.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/operations/operations.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_operations/open_main_menu_operation.hpp"

namespace game {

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
  if (_continueButton) {
    _continueButton->onClick.AddListener([self] {
      if (self) self->OnContinueButtonClick();
    });
  }
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (self) _data = data;
}

void UIWRoundEnd::OnShowBegin() {
  if (engine::SceneObject* win = _winVariant.Get()) win->SetActive(_victory);
  if (engine::SceneObject* lose = _loseVariant.Get()) lose->SetActive(!_victory);
  // After a win the saved level has already moved on: both cases show the level just played, from 1.
  int level = _data ? _data->Level.Value() + (_victory ? 0 : 1) : 0;
  std::string text = "LEVEL " + std::to_string(level);
  if (engine::Text* t = _loseLevelText.Get()) t->SetText(text);
  if (engine::Text* t = _winLevelText.Get()) t->SetText(text);
  // Entrance of the shown variant: it grows from 80 % to full size (the window itself shows at once).
  engine::SceneObject* shown = _victory ? _winVariant.Get() : _loseVariant.Get();
  if (shown) {
    engine::Ref<engine::Transform> t(shown->transform());
    shown->transform().SetLocalScale(engine::Vec3(0.8f));
    engine::Tween::To([t] { return t ? t->localScale() : engine::Vec3(1.f); },
                      [t](engine::Vec3 s) {
                        if (t) t->SetLocalScale(s);
                      },
                      engine::Vec3(1.f), 0.35)
        .SetLink(*shown);
  }
}

void UIWRoundEnd::OnContinueButtonClick() { corvane::Operations::Run<OpenMainMenuOperation>().Forget(); }

}  // namespace game

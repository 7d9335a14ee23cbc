#pragma once
// What the HUD indicators share: once the saved progress is known, show `format(value)` of one of its
// integers on a label for as long as the panel is shown (the current value at once, then every change).

#include <string>

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_panel.hpp"
#include "game/app_managers/m_data.hpp"

namespace game {

template <class Pick, class Format>
engine::Task<> FollowSavedValue(engine::Ref<corvane::UIPanel> panel, engine::Ref<engine::Text> label,
                                Pick pick, Format format) {
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  corvane::UIPanel* p = panel.Get();
  // Hidden again meanwhile: the next showing follows.
  if (!data || !p || !p->gameObject().activeInHierarchy()) co_return;
  p->ShowtimeDisposables().Add(pick(*data).Subscribe([label, format](const int& v) {
    if (engine::Text* text = label.Get()) text->SetText(format(v));
  }));
}

}  // namespace game

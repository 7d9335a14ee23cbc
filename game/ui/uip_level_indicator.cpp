#include "game/ui/uip_level_indicator.hpp"

#include <string>

#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_data.hpp"

namespace game {
namespace {

// Shows `format(value)` for the saved value picked by `pick` for as long as the panel is shown.
template <class Panel, class Pick, class Format>
engine::Task<> Follow(engine::Ref<Panel> panel, engine::Ref<engine::Text> label, Pick pick, Format format) {
  MData* data = co_await corvane::Managers::ResolveAsync<MData>();
  if (!data || !panel) co_return;
  panel->ShowtimeDisposables().Add(pick(*data).Subscribe([label, format](const int& v) {
    if (engine::Text* text = label.Get()) text->SetText(format(v));
  }));
}

}  // namespace

void UIPLevelIndicator::OnShowBegin() {
  Follow(engine::Ref<UIPLevelIndicator>(this), _currentLevelText,
         [](MData& d) -> engine::ObservableValue<int>& { return d.Level; },
         [](int v) { return "Level " + std::to_string(v + 1); })
      .Forget();
}

void UIPMoneyIndicator::OnShowBegin() {
  Follow(engine::Ref<UIPMoneyIndicator>(this), _currentMoneyText,
         [](MData& d) -> engine::ObservableValue<int>& { return d.Money; },
         [](int v) { return std::to_string(v) + "$"; })
      .Forget();
}

}  // namespace game

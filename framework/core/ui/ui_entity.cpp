/*
 * Binds a screen element to its UI manager and carries out the synchronous halves of showing and
 * hiding it. Creation starts an unawaited lookup that stores the manager and hooks the buttons to
 * it. Each Begin step hands out a generation, and the matching End step runs its hook only while
 * that generation is current, so an overtaken animation can't finish a newer one's work.
 */
#include "framework/core/ui/ui_entity.hpp"

#include <string>

#include "engine/core/scene_object.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"

namespace corvane {

void UIEntity::OnCreate() { ResolveManagerAndBindButtons(engine::Ref<UIEntity>(this)).Forget(); }

engine::Task<> UIEntity::ResolveManagerAndBindButtons(engine::Ref<UIEntity> self) {
  UIManager* manager = co_await Managers::ResolveAsync<UIManager>();
  // The entity may be destroyed during the wait, so it is reached through a Ref instead of `this`.
  UIEntity* entity = self.Get();
  if (!entity) co_return;
  if (!manager) {
    entity->LogError("UI manager not found: requests and button clicks of this entity go nowhere.");
    co_return;
  }
  entity->_uiManager = engine::Ref<UIManager>(manager);
  entity->BindButtons();
}

void UIEntity::BindButtons() {
  // Objects switched off themselves are skipped; the entity's own root may be hidden at this point.
  std::vector<engine::Button*> found;
  auto walk = [&found](auto&& self, engine::SceneObject& o, bool root) -> void {
    // An inactive child hides its whole subtree from the search, so active buttons below it aren't
    // bound.
    if (!root && !o.activeSelf()) return;
    for (engine::Button* b : o.GetComponents<engine::Button>()) found.push_back(b);
    for (int i = 0; i < o.childCount(); ++i) self(self, o.GetChild(i), false);
  };
  walk(walk, gameObject(), true);
  engine::Ref<UIManager> manager = _uiManager;
  for (engine::Button* b : found) {
    auto id = b->onClick.AddListener([manager] {
      if (UIManager* m = manager.Get()) m->UiButtonClicked.Execute();
    });
    _buttons.push_back({engine::Ref<engine::Button>(b), id});
  }
}

std::uint64_t UIEntity::BeginShow() {
  const std::uint64_t generation = showState_.BeginShow();
  OnShowBegin();
  return generation;
}

bool UIEntity::EndShow(std::uint64_t generation) {
  // A show interrupted by a hide still has its bag cleared here, though OnShowEnd is skipped.
  ReleaseAnimationBag(generation, showAnimationDisposables_, UIShowState::Phase::Showing);
  if (!showState_.EndShow(generation)) return false;
  OnShowEnd();
  return true;
}

std::uint64_t UIEntity::BeginHide() {
  const std::uint64_t generation = showState_.BeginHide();
  showtimeDisposables_.Clear();
  buttonsBindingsDisposables_.Clear();
  OnHideBegin();
  return generation;
}

bool UIEntity::EndHide(std::uint64_t generation) {
  ReleaseAnimationBag(generation, hideAnimationDisposables_, UIShowState::Phase::Hiding);
  if (!showState_.EndHide(generation)) return false;
  OnHideEnd();
  // An outdated hide has returned by now, so it can't switch off an entity shown again.
  gameObject().SetActive(false);
  return true;
}

void UIEntity::ReleaseAnimationBag(std::uint64_t generation, engine::SubscriptionBag& bag, UIShowState::Phase running) {
  // A show (or hide) begun since has filled the bag for its own animation, which still runs.
  if (showState_.IsCurrent(generation) || showState_.phase() != running) bag.Clear();
}

// Also covers an object switched off without a hide, when BeginHide has not cleared the bags.
void UIEntity::OnDisable() {
  showtimeDisposables_.Clear();
  buttonsBindingsDisposables_.Clear();
  showAnimationDisposables_.Clear();
  hideAnimationDisposables_.Clear();
}

void UIEntity::OnDestroy() {
  // Buttons destroyed earlier yield null and need no removal.
  for (BoundButton& b : _buttons)
    if (engine::Button* button = b.button.Get()) button->onClick.RemoveListener(b.listener);
  _buttons.clear();
}

bool UIEntity::HasManager(const char* request) const {
  if (_uiManager) return true;
  LogError(std::string(request) + " refused: the UI manager is not known.");
  return false;
}

}  // namespace corvane

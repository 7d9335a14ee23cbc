/*
 * Shows and hides panels by changing _showedPanels first and running the animation afterwards.
 * Each show or hide takes a generation number from the panel and gives it back at the end, which
 * lets a newer call take over a panel that is still animating. The bulk hides collect their panels
 * and go through Hide without animation.
 */
#include "framework/core/ui/ui_panel_set.hpp"

#include <algorithm>
#include <cstdint>

#include "engine/core/scene_object.hpp"

namespace corvane {

bool UIPanelSet::IsShown(const UIPanel& panel) const {
  return std::any_of(_showedPanels.begin(), _showedPanels.end(),
                     [&panel](const engine::Ref<UIPanel>& p) { return p.Get() == &panel; });
}

engine::Task<> UIPanelSet::Display(const engine::TypeKey& panelType) {
  UIEntity* entity = entities_.Resolve(panelType);
  engine::Ref<engine::Object> owner = owner_;
  if (!entity) entity = co_await entities_.ResolveAsync(panelType);
  if (!owner) co_return;
  // The cast also fails on the null that a timed-out lookup returns, so nothing is shown then.
  if (auto* panel = dynamic_cast<UIPanel*>(entity)) co_await Display(*panel);
}

engine::Task<> UIPanelSet::Display(UIPanel& panel) {
  if (IsShown(panel)) co_return;
  // Animations may outlive the objects: every step after a wait checks that they still exist.
  engine::Ref<engine::Object> owner = owner_;
  engine::Ref<UIPanel> ref(&panel);
  panel.gameObject().SetActive(true);
  _showedPanels.push_back(ref);
  // If this returns 5 and a hide begins as 6 during the animation, EndShow is called with the
  // outdated 5.
  const std::uint64_t generation = panel.BeginShow();
  co_await panel.ShowAnimation();
  if (!owner || !ref) co_return;
  panel.EndShow(generation);
}

engine::Task<> UIPanelSet::Hide(UIPanel& panel, bool withAnimation) {
  auto it = std::find_if(_showedPanels.begin(), _showedPanels.end(),
                         [&panel](const engine::Ref<UIPanel>& p) { return p.Get() == &panel; });
  if (it == _showedPanels.end()) co_return;
  _showedPanels.erase(it);
  engine::Ref<engine::Object> owner = owner_;
  engine::Ref<UIPanel> ref(&panel);
  const std::uint64_t generation = panel.BeginHide();
  if (withAnimation) co_await panel.HideAnimation();
  if (!owner || !ref) co_return;
  panel.EndHide(generation);
}

// Passed by value: Hide erases from _showedPanels, which would invalidate the iterators of a loop
// running over that list itself.
void UIPanelSet::HideAll() { HideAtOnce(_showedPanels); }

// The kind test accepts subclasses, but `keep` is matched by exact class, so a panel derived from
// a listed class is still hidden.
void UIPanelSet::HideWindowDependent(const std::vector<const engine::TypeKey*>& keep) {
  std::vector<engine::Ref<UIPanel>> panels;
  for (const auto& p : _showedPanels)
    if (p && p->GetType().IsA(engine::TypeKeyOf<UIWindowDependentPanel>()) &&
        std::find(keep.begin(), keep.end(), &p->GetType()) == keep.end())
      panels.push_back(p);
  HideAtOnce(std::move(panels));
}

void UIPanelSet::HideAtOnce(std::vector<engine::Ref<UIPanel>> panels) {
  for (auto it = panels.rbegin(); it != panels.rend(); ++it)
    if (UIPanel* p = it->Get()) Hide(*p, false).Forget();
}

}  // namespace corvane

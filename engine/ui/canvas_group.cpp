/*
 * Combines the canvas groups that apply to an object by walking from it up to the root, and keeps
 * alpha within 0 to 1.
 */
#include "engine/ui/canvas_group.hpp"

#include <algorithm>

#include "engine/core/scene_object.hpp"

namespace engine {

void CanvasGroup::SetAlpha(float a) { alpha_ = std::clamp(a, 0.f, 1.f); }

CanvasGroup::Effect CanvasGroup::EffectOn(const SceneObject& object) {
  Effect e;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    // Index walk, not GetComponents: this runs for every graphic every frame and must not allocate.
    for (int i = 0; i < o->componentCount(); ++i) {
      Component& c = o->GetComponentAt(i);
      // The exact type match makes the static_cast below valid.
      if (&c.GetType() != &CanvasGroup::StaticType()) continue;
      auto* g = static_cast<CanvasGroup*>(&c);
      if (!g->enabled()) continue;
      e.alpha *= g->alpha_;
      e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts_;
      e.interactable = e.interactable && g->interactable_;
      // Only ends the walk after this object's remaining groups are applied. Alphas of 0.5 here
      // and 0.5 on the parent give 0.25, or 0.5 if this group ignores its parents.
      stop = stop || g->ignoreParent_;
    }
    if (stop) break;
  }
  return e;
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("alpha", alpha_);
  v.Field("blocksRaycasts", blocksRaycasts_);
  v.Field("interactable", interactable_);
  v.Field("ignoreParentGroups", ignoreParent_);
  // The visitor can write the field directly, bypassing SetAlpha's clamp.
  alpha_ = std::clamp(alpha_, 0.f, 1.f);
}

}  // namespace engine

/*
 * Plays a view's entrance as two independent tweens, one for scale and one for alpha. OnCreate
 * records the resting scale, and ShowTransition puts the view in its starting state and animates
 * it back to rest.
 */
#include "game/ui/kit/ui_view_transition.hpp"

#include "engine/core/scene_object.hpp"

namespace game {

void UIViewTransition::VisitFields(engine::FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("target", target);
  v.Field("fadeGroup", fadeGroup);
  v.Field("fromScale", fromScale);
  v.Field("duration", duration);
  v.Field("ease", ease);
}

void UIViewTransition::OnCreate() {
  if (!target) target = gameObject().transformAs<engine::RectTransform>();
  // Taken once here rather than in ShowTransition, where a restart halfway through would take a
  // half-grown scale for the resting one.
  if (engine::RectTransform* rect = target.Get()) restingScale_ = rect->localScale();
}

void UIViewTransition::ShowTransition() {
  // Both old tweens must stop before the start values are set, or they would keep writing over
  // them.
  scaleTween_.Kill();
  fadeTween_.Kill();
  if (engine::RectTransform* rect = target.Get()) {
    engine::Ref<engine::RectTransform> t(rect);
    // A resting scale of 1 with fromScale 0.8 starts at 0.8.
    rect->SetLocalScale(restingScale_ * fromScale);
    scaleTween_ = engine::Tween::To([t] { return t ? t->localScale() : engine::Vec3(1.f); },
                                    [t](engine::Vec3 s) {
                                      if (t) t->SetLocalScale(s);
                                    },
                                    restingScale_, duration)
                      .SetEase(ease)
                      .SetLink(gameObject());
  }
  if (engine::CanvasGroup* group = fadeGroup.Get()) {
    engine::Ref<engine::CanvasGroup> g(group);
    group->SetAlpha(0.f);
    // Shares the duration with the scale tween, but `ease` is not applied to it.
    fadeTween_ = engine::Tween::To([g] { return g ? g->alpha() : 1.f; },
                                   [g](float a) {
                                     if (g) g->SetAlpha(a);
                                   },
                                   1.f, duration)
                     .SetLink(gameObject());
  }
}

}  // namespace game

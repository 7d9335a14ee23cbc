/*
 * Builds tween nodes and passes the handle's settings on to them. The To overloads share Make,
 * which checks its arguments, creates the node and registers it with the tween service. After that
 * the handle only writes fields that the node or the service reads on a later step. On an empty
 * handle the setters do nothing and still return the handle, so call chains work either way.
 */
#include "engine/tween/tween.hpp"

#include <stdexcept>

#include "engine/tween/tween_service.hpp"

namespace engine {

template <class T>
Tween Tween::Make(std::function<T()> getter, std::function<void(T)> setter, T end, double duration) {
  auto& service = detail::TweenService::Require("Tween::To");
  // Written as a negation so that NaN is refused too; zero passes and reaches the end value on the
  // first step after the delay.
  if (!(duration >= 0.0)) throw std::invalid_argument("duration: a tween cannot last less than zero seconds");
  if (!getter) throw std::invalid_argument("getter: a tween needs one to read its start value");
  if (!setter) throw std::invalid_argument("setter: a tween needs one to set its value");
  Tween t;
  t.node_ = detail::TargetPtr<detail::ValueTween>(
      new detail::TypedTween<T>(std::move(getter), std::move(setter), end));
  t.node_->duration = duration;
  service.Add(detail::TargetPtr<detail::TweenNode>(t.node_.get()));
  return t;
}

Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, double duration) {
  return Make<float>(std::move(getter), std::move(setter), end, duration);
}
Tween Tween::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, double duration) {
  return Make<Vec2>(std::move(getter), std::move(setter), end, duration);
}
Tween Tween::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, double duration) {
  return Make<Vec3>(std::move(getter), std::move(setter), end, duration);
}
Tween Tween::To(std::function<Vec4()> getter, std::function<void(Vec4)> setter, Vec4 end, double duration) {
  return Make<Vec4>(std::move(getter), std::move(setter), end, duration);
}

Tween& Tween::SetEase(Ease ease) {
  if (node_) node_->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(double seconds) {
  // Negative and NaN delays both fail the comparison and become zero.
  if (node_) node_->delay = seconds > 0.0 ? seconds : 0.0;
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (node_) node_->unscaled = unscaled;
  return *this;
}

Tween& Tween::SetLink(Object& owner) {
  if (node_) {
    node_->link = Ref<Object>(&owner);
    // Lets the service tell a tween that was never linked from one whose owner is gone, since the
    // reference is null in both cases.
    node_->linked = true;
  }
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (node_) node_->onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (node_) node_->onComplete = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!node_) return;
  // Finish seeks to delay + duration, so a tween still waiting reads its start value and ends
  // within this call. Exceptions from its callables reach the caller here, not the service's log.
  if (complete)
    node_->Finish();
  else
    node_->Kill();
}

Task<> Tween::AwaitCompletion() const {
  if (!node_) return Task<>::FromCanceled();
  return node_->Completion();
}

}  // namespace engine

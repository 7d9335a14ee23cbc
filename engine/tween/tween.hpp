#pragma once
// Tween: moves a float, a 2D or 3D vector or a colour to an end value over a duration, through a getter
// and a setter, on the frame loop (see tween_service.hpp for when it steps).
//
//   Tween::To([&] { return group.alpha; }, [&](float a) { group.alpha = a; }, 0.f, 0.5)
//       .SetEase(Ease::InOutQuad)
//       .OnComplete([&] { group.visible = false; });
//
// - The start value is read when the tween starts (after its delay), the end value is set exactly on
//   the last step. The default easing is Ease::OutQuad, on scaled game time (SetUnscaled for real time).
// - A tween plays to its end on its own: the handle is a weak, copyable reference and dropping it does
//   not stop the tween. Kill() stops it (Kill(true) jumps to the end first, with the end value and the
//   completion callback). AsDisposable() gives a Disposable that kills it without completing, for bags.
// - SetLink(object) kills the tween, without completing, once that object is destroyed.
// - Settings apply to the tween's next step: set them right after To().
// Without an engine: std::logic_error. A negative duration is a std::invalid_argument naming "duration".

#include <functional>

#include "engine/async/task.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/reactive/disposable_target.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween_node.hpp"

namespace engine {

class Sequence;

class Tween {
 public:
  // An empty handle: every call does nothing, IsActive() is false.
  Tween() = default;

  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, double duration);
  static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, double duration);
  static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, double duration);
  // Vec4, also Color.
  static Tween To(std::function<Vec4()> getter, std::function<void(Vec4)> setter, Vec4 end, double duration);

  Tween& SetEase(Ease ease);
  // Seconds (scaled or not, as the tween) before it starts.
  Tween& SetDelay(double seconds);
  Tween& SetUnscaled(bool unscaled = true);
  Tween& SetLink(Object& owner);
  // After every step, the last one included.
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);

  void Kill(bool complete = false);
  // Neither finished nor killed.
  bool IsActive() const { return node_ && !node_->done(); }
  double Duration() const { return node_ ? node_->duration : 0.0; }
  Disposable AsDisposable() const { return node_ ? Disposable(node_.get(), 0) : Disposable(); }
  // Succeeds when the tween completes; cancelled when it is killed without completing.
  Task<> AwaitCompletion() const;

 private:
  friend class Sequence;
  template <class T>
  static Tween Make(std::function<T()> getter, std::function<void(T)> setter, T end, double duration);

  detail::TargetPtr<detail::ValueTween> node_;
};

}  // namespace engine

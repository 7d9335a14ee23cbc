#pragma once
// Placement of a scene object: local position, rotation and scale relative to its parent, with the
// world placement derived (and cached) from the parent chain. The hierarchy itself is owned by the
// scene objects (SceneObject owns its children); the transform reads and edits it.

#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class Transform : public Component {
  ENGINE_OBJECT(Transform, Component)

 public:
  Transform() = default;

  // Local placement.
  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q);
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(math::Euler(e)); }

  // World placement.
  Vec3 position() const;
  void SetPosition(const Vec3& p);
  Quat rotation() const;
  void SetRotation(const Quat& q);
  Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(math::Euler(e)); }
  // World scale, exact only without skew (rotated parents with non-uniform scale).
  Vec3 lossyScale() const;
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 up() const { return rotation() * math::kUp; }
  Vec3 right() const { return rotation() * math::kRight; }
  void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f, math::kUp)); }

  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = math::kUp);
  void LookAt(const Transform& target, const Vec3& worldUp = math::kUp) { LookAt(target.position(), worldUp); }
  // Rotates by Euler degrees, in local space (self) or world space.
  void Rotate(const Vec3& euler, bool worldSpace = false);
  void Translate(const Vec3& delta, bool worldSpace = false);

  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  // Directions ignore scale; vectors do not.
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;
  Vec3 InverseTransformVector(const Vec3& v) const;

  // Hierarchy (forwarded to the owning scene objects).
  Transform* parent() const;
  // worldPositionStays: keep the world placement (adjusting the local one) or keep the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform& GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Transform& root();
  bool IsChildOf(const Transform& ancestor) const;
  // Descendant by path of names, "Rig/Hips/Head"; null when absent.
  Transform* Find(std::string_view path) const;

  // Cheap change detection for adapters: differs from any value taken earlier once this transform or an
  // ancestor has changed since.
  unsigned version() const {
    if (untaken_) MarkVersionTaken();
    return version_;
  }

 protected:
  // Marks this transform and its subtree stale and bumps their versions. The walk stops at a transform
  // that is stale with a version nobody took since it moved: everything below is then the same.
  void Invalidate();

 private:
  friend class SceneObject;
  Vec3 localPosition_{0.f};
  Quat localRotation_{1.f, 0.f, 0.f, 0.f};
  Vec3 localScale_{1.f};
  mutable Mat4 world_{1.f};
  mutable bool dirty_ = true;
  // Nobody took the version since it last moved. Like dirty_, it holds for a whole subtree: taking a
  // version clears it up the parent chain, so that the next change of an ancestor walks down to here.
  mutable bool untaken_ = true;
  unsigned version_ = 0;
  void MarkVersionTaken() const;
};

}  // namespace engine

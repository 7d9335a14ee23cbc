#include "engine/core/transform.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <stdexcept>

#include "engine/core/scene_object.hpp"

namespace engine {

void Transform::Invalidate() {
  // A stale transform's subtree is stale too (reading a world placement reads its ancestors' first), and
  // when nobody took its version since it moved, nobody took any below it either (taking one clears the
  // flag up the chain): nothing below needs visiting again.
  ++version_;
  if (dirty_ && untaken_) return;
  dirty_ = true;
  untaken_ = true;
  for (const auto& child : gameObject().children_) child->transform_->Invalidate();
}

void Transform::MarkVersionTaken() const {
  // Stops at the first ancestor whose version was taken: the flag is already clear above it.
  for (const Transform* t = this; t && t->untaken_; t = t->parent()) t->untaken_ = false;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  Invalidate();
}

void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  Invalidate();
}

void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  Invalidate();
}

const Mat4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    // Translation * rotation * scale written out: the same matrix as multiplying the three, without
    // two 4x4 products on every placement a spawn or a move makes stale.
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.f);
    Transform* p = parent();
    world_ = p ? p->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const Vec3& p) {
  Transform* par = parent();
  SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const Quat& q) {
  Transform* par = parent();
  SetLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  // One walk over the subtree instead of two.
  Transform* par = parent();
  localPosition_ = par ? par->InverseTransformPoint(p) : p;
  localRotation_ = glm::normalize(par ? glm::inverse(par->rotation()) * q : q);
  Invalidate();
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent()) s *= p->localScale_;
  return s;
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  Vec3 dir = worldTarget - position();
  if (glm::length(dir) < math::kEpsilon) return;
  SetRotation(math::LookRotation(dir, worldUp));
}

void Transform::Rotate(const Vec3& euler, bool worldSpace) {
  Quat r = math::Euler(euler);
  if (worldSpace) {
    SetRotation(r * rotation());
  } else {
    SetLocalRotation(localRotation_ * r);
  }
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1.f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(p, 1.f));
}
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(localToWorldMatrix() * Vec4(v, 0.f)); }
Vec3 Transform::InverseTransformVector(const Vec3& v) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(v, 0.f));
}

Transform* Transform::parent() const {
  SceneObject* p = gameObject().parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  gameObject().SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return gameObject().childCount(); }
Transform& Transform::GetChild(int index) const { return gameObject().GetChild(index).transform(); }
int Transform::GetSiblingIndex() const { return gameObject().GetSiblingIndex(); }
void Transform::SetSiblingIndex(int index) { gameObject().SetSiblingIndex(index); }
void Transform::SetAsLastSibling() { gameObject().SetSiblingIndex(1 << 30); }

Transform& Transform::root() {
  Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (int i = 0; i < cur->childCount(); ++i) {
      Transform& c = cur->GetChild(i);
      if (c.gameObject().GetName() == name) {
        next = &c;
        break;
      }
    }
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

}  // namespace engine

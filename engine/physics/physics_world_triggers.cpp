#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world_impl.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

namespace {

void Deliver(Collider& self, Collider& other) {
  std::vector<Ref<Behaviour>> targets;
  Ref<Collider> otherRef(other);
  detail::InvokeEventHandler(self.gameObject(), Handler::OnTriggerEnter, targets, [&](Behaviour& b) {
    if (Collider* oc = otherRef.Get()) b.OnTriggerEnter(*oc);  // a handler before may have destroyed it
  });
}

// Whether an overlap of `trigger` (carried by `ownBody`, or none) with `other` can count: a body's own
// colliders never trigger each other, a pair needs a body on at least one side, and layers that collide.
bool CanTrigger(const Collider& trigger, const Rigidbody* ownBody, const Collider& other, const Rigidbody* otherBody,
                const std::uint32_t* matrix) {
  if (ownBody && ownBody == otherBody) return false;
  if (!ownBody && !otherBody) return false;
  return (matrix[trigger.gameObject().layer()] & LayerMask::Bit(other.gameObject().layer())) != 0;
}

struct TriggerContacts final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  Collider* trigger = nullptr;
  const Rigidbody* ownBody = nullptr;
  const std::uint32_t* matrix = nullptr;
  std::vector<Collider*>* found = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    if ((matrix[trigger->gameObject().layer()] & static_cast<std::uint32_t>(proxy->m_collisionFilterGroup)) == 0)
      return false;
    // An object of a collider's own (static, trigger, mesh) that could not count is not worth its
    // narrow phase: a bodiless guard's trigger against the level's floor and walls, every step.
    const detail::Owner* owner = detail::OwnerOf(o);
    if (owner && owner->collider)
      return CanTrigger(*trigger, ownBody, *owner->collider, owner->collider->attachedRigidbody(), matrix);
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() >= 0.f) return 0.f;
    bool selfFirst = w0->getCollisionObject() == self;
    const btCollisionObjectWrapper* other = selfFirst ? w1 : w0;
    Collider* c = detail::ColliderOf(other->getCollisionObject(), selfFirst ? index1 : index0);
    if (c && c != trigger) found->push_back(c);
    return 0.f;
  }
};

// Everything a moving trigger passed through between two steps.
struct TriggerSweep final : btCollisionWorld::ConvexResultCallback {
  const btCollisionObject* self = nullptr;
  Collider* trigger = nullptr;
  const std::uint32_t* matrix = nullptr;
  std::vector<Collider*>* found = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == self) return false;
    return (matrix[trigger->gameObject().layer()] & static_cast<std::uint32_t>(proxy->m_collisionFilterGroup)) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    if (Collider* c = detail::ColliderOf(r.m_hitCollisionObject, child); c && c != trigger) found->push_back(c);
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

// A trigger that moved more than this share of its own size in a step is swept, so that a small fast
// trigger (a bullet) cannot step over a thin collider.
constexpr float kSweepShare = 0.5f;

}  // namespace

void PhysicsWorld::GatherTriggers() {
  auto& now = impl_->scratch;
  now.clear();
  auto& found = impl_->found;
  for (Collider* c : colliders_) {
    auto& s = *c->slot_;
    if (!c->isTrigger() || !s.object || !s.objectInWorld) continue;
    found.clear();
    Rigidbody* ownBody = c->attachedRigidbody();
    TriggerContacts cb;
    cb.self = s.object.get();
    cb.trigger = c;
    cb.ownBody = ownBody;
    cb.matrix = matrix_;
    cb.found = &found;
    impl_->world->contactTest(s.object.get(), cb);
    const btTransform& pose = s.object->getWorldTransform();
    if (s.hasLastTriggerPose && s.shape->isConvex()) {
      btVector3 lo, hi;
      s.shape->getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 size = hi - lo;
      float smallest = std::min({size.x(), size.y(), size.z()});
      if ((pose.getOrigin() - s.lastTriggerPose.getOrigin()).length() > smallest * kSweepShare) {
        TriggerSweep sweep;
        sweep.self = s.object.get();
        sweep.trigger = c;
        sweep.matrix = matrix_;
        sweep.found = &found;
        btTransform from(pose.getBasis(), s.lastTriggerPose.getOrigin());
        impl_->world->convexSweepTest(static_cast<btConvexShape*>(s.shape.get()), from, pose, sweep);
      }
    }
    s.lastTriggerPose = pose;
    s.hasLastTriggerPose = true;
    for (Collider* other : found) {
      if (!CanTrigger(*c, ownBody, *other, other->attachedRigidbody(), matrix_)) continue;
      now.push_back(detail::TriggerPair::Of(*c, s.joinOrder, *other, other->slot_->joinOrder));
    }
  }
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> entered;  // rare: allocated only on entries
  for (const auto& p : now)
    if (!std::binary_search(impl_->overlaps.begin(), impl_->overlaps.end(), p))
      entered.emplace_back(p.first, p.second);
  std::swap(impl_->overlaps, now);
  // Delivered after the walk, the trigger's side first: handlers may disable, move or destroy what
  // they are told about, and a side whose collider is gone is not told.
  for (auto& [a, b] : entered) {
    if (b && b->isTrigger() && a && !a->isTrigger()) std::swap(a, b);
    if (a && b) Deliver(*a, *b);
    if (a && b) Deliver(*b, *a);
  }
}

}  // namespace engine

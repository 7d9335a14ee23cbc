/*
 * Answers ray, sphere and box queries against the Bullet world with the closest accepted hit. Each
 * cast gives up on a zero direction or length, brings pending changes into Bullet through
 * SyncForQuery, and then runs Bullet's own test with a callback. The callback filters twice: by
 * object before the exact test, and by collider on each reported hit, since one Bullet object can
 * carry several colliders. Sphere and box casts share Sweep, which also skips colliders overlapped
 * at the start. The caller's RaycastHit is written only when something was hit.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_debug_view.hpp"
#include "engine/physics/physics_world_impl.hpp"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {

// Solid colliders pass in every mode; a trigger under neither Collide nor Ignore follows the
// world-wide setting.
bool TriggerAllowed(const Collider& c, QueryTriggerInteraction q, bool global) {
  if (!c.isTrigger()) return true;
  if (q == QueryTriggerInteraction::Collide) return true;
  if (q == QueryTriggerInteraction::Ignore) return false;
  return global;
}

struct CastFilter {
  std::uint32_t mask = 0;
  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
  bool global = true;

  bool Accepts(const Collider* c) const {
    if (!c) return false;
    if ((mask & LayerMask::Bit(c->gameObject().layer())) == 0) return false;
    return TriggerAllowed(*c, triggers, global);
  }
  // A coarse test for a whole Bullet object: one acceptable child lets a compound through, so
  // addSingleResult must still check the child that was really hit. Objects without an owner are
  // skipped.
  bool MayAccept(const btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* owner = detail::OwnerOf(o);
    if (!owner) return false;
    if (owner->collider) return Accepts(owner->collider);
    if (owner->children)
      for (Collider* c : *owner->children)
        if (Accepts(c)) return true;
    return false;
  }
};

// Rejecting a hit returns m_closestHitFraction unchanged, so the ray is not shortened and a
// collider behind the rejected one can still be found.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const CastFilter& f, const Vec3& o)
      : ClosestRayResultCallback(from, to), filter(f), origin(o) {}
  const CastFilter& filter;
  Vec3 origin;
  Collider* hit = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    // For a compound, Bullet passes the child's index in m_triangleIndex; -1 stands for a hit
    // without shape info.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = detail::ColliderOf(r.m_collisionObject, child);
    if (!filter.Accepts(c)) return m_closestHitFraction;
    // A ray that starts inside a solid shape does not hit it from within.
    if (r.m_hitFraction <= 0.f && !c->GetType().IsA<MeshCollider>()) return m_closestHitFraction;
    // Bullet reports only hits nearer than the closest so far, so the last collider stored here
    // belongs to the point and normal the base class keeps.
    hit = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  std::vector<Collider*>* found = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject != self; }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are merely close; only a negative distance means the shapes
    // penetrate.
    if (cp.getDistance() >= 0.f) return 0.f;
    // The probe may come as either side of the pair, so the collider is looked up on the other
    // side, with that side's index.
    bool selfFirst = w0->getCollisionObject() == self;
    Collider* c = detail::ColliderOf((selfFirst ? w1 : w0)->getCollisionObject(), selfFirst ? index1 : index0);
    if (c) found->push_back(c);
    return 0.f;
  }
};

// Colliders that the cast shape overlaps at its start are not hit. Checked only for the objects a sweep
// reports, one pair test each, so that a cast costs no more than Bullet's own sweep when it starts clear.
struct StartOverlaps {
  btCollisionWorld* world = nullptr;
  btCollisionShape* shape = nullptr;
  btTransform from;
  std::unique_ptr<btCollisionObject> probe;  // made on the first test: most casts need none
  // One entry per object already tested, holding all colliders found overlapping in it, so several
  // hits on one compound or mesh cost a single pair test.
  std::vector<std::pair<const btCollisionObject*, std::vector<Collider*>>> tested;

  bool Contains(const btCollisionObject* object, Collider* c) {
    for (auto& [o, list] : tested)
      if (o == object) return std::find(list.begin(), list.end(), c) != list.end();
    if (!probe) {
      probe = std::make_unique<btCollisionObject>();
      probe->setCollisionShape(shape);
      probe->setWorldTransform(from);
    }
    tested.emplace_back(object, std::vector<Collider*>());
    OverlapCallback cb;
    cb.self = probe.get();
    // Points into the last entry of tested, which stays valid because nothing is appended until
    // the pair test returns.
    cb.found = &tested.back().second;
    world->contactPairTest(probe.get(), const_cast<btCollisionObject*>(object), cb);
    auto& list = tested.back().second;
    return std::find(list.begin(), list.end(), c) != list.end();
  }
};

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, float len, const CastFilter& f, StartOverlaps& s)
      : ClosestConvexResultCallback(from, to), length(len), filter(f), start(s) {}
  // Limits the overlap test to hits within this travel. On a 10 m cast a hit at fraction 0.004
  // (0.04 m) is tested, while one at 0.006 (0.06 m) is taken as it is.
  static constexpr float kStartContact = 0.05f;  // metres
  float length;
  const CastFilter& filter;
  StartOverlaps& start;
  Collider* hit = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = detail::ColliderOf(r.m_hitCollisionObject, child);
    if (!filter.Accepts(c)) return m_closestHitFraction;
    // A shape that overlaps the collider at the start meets it at once: only such early hits need the test.
    if (r.m_hitFraction * length <= kStartContact && start.Contains(r.m_hitCollisionObject, c))
      return m_closestHitFraction;
    hit = c;
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
  }
};


// For sweeps, distance is how far the shape travelled, not the distance from its start to the
// contact point.
void FillHit(RaycastHit& hit, Collider& c, const Vec3& point, const Vec3& normal, float distance) {
  hit.point = point;
  hit.normal = math::SafeNormalize(normal);
  hit.distance = distance;
  hit.collider = Ref<Collider>(c);
  hit.transform = Ref<Transform>(c.transform());
}

// A negative length becomes 0, which the casts answer with no hit; an infinite one becomes the
// maximum, which keeps the end point finite.
float CastLength(float maxDistance) { return std::clamp(maxDistance, 0.f, Physics::kMaxCastDistance); }

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t mask, QueryTriggerInteraction triggers) {
  Vec3 dir = math::SafeNormalize(direction);
  float length = CastLength(maxDistance);
  if (dir == Vec3(0.f) || length <= 0.f) return false;
  SyncForQuery();
  // The callback keeps a reference to this filter, so it has to be a named local that outlives the
  // ray test.
  CastFilter filter{mask, triggers, queriesHitTriggers_};
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, filter, origin);
  impl_->world->rayTest(from, to, cb);
  bool found = cb.hasHit() && cb.hit;
  // The direction has unit length, so the fraction scales straight to distance: 0.25 of a 40 m ray
  // is 10 m.
  if (found) FillHit(hit, *cb.hit, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld), cb.m_closestHitFraction * length);
  if (debugView_) {
    Vec3 end = found ? hit.point : origin + dir * length;
    debugView_->AddLine(origin, end, PhysicsDebugView::kCastColor);
    if (found) debugView_->AddLine(hit.point, hit.point + hit.normal * 0.25f, PhysicsDebugView::kHitColor);
  }
  return found;
}

namespace {

// Sweeps `shape` from `start` along dir, skipping what it overlaps at the start.
bool Sweep(btCollisionWorld& world, btConvexShape& shape, const Vec3& start, const Quat& rotation, const Vec3& dir,
           float length, const CastFilter& filter, RaycastHit& hit) {
  // Both ends have the same rotation, so the shape slides without turning.
  btTransform from = ToBt(start, rotation);
  btTransform to = ToBt(start + dir * length, rotation);
  // Declared before the callback, which refers to it; its probe uses the same shape and start pose
  // as the sweep.
  StartOverlaps overlaps{&world, &shape, from, nullptr, {}};
  SweepCallback cb(from.getOrigin(), to.getOrigin(), length, filter, overlaps);
  world.convexSweepTest(&shape, from, to, cb);
  if (!cb.hasHit() || !cb.hit) return false;
  FillHit(hit, *cb.hit, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld), cb.m_closestHitFraction * length);
  return true;
}

}  // namespace

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float maxDistance, std::uint32_t mask, QueryTriggerInteraction triggers) {
  // Written as a negation so that NaN is refused along with negative radii.
  if (!(radius >= 0.f)) throw std::invalid_argument("radius");
  if (radius == 0.f) return Raycast(origin, direction, hit, maxDistance, mask, triggers);  // a sphere of nothing
  Vec3 dir = math::SafeNormalize(direction);
  float length = CastLength(maxDistance);
  if (dir == Vec3(0.f) || length <= 0.f) return false;
  SyncForQuery();
  btSphereShape sphere(radius);
  bool found = Sweep(*impl_->world, sphere, origin, math::Identity(), dir, length,
                     CastFilter{mask, triggers, queriesHitTriggers_}, hit);
  if (debugView_) {
    // The line follows the sphere's centre to where it stopped; the contact point lies on its
    // surface and gets the normal line.
    Vec3 end = origin + dir * (found ? hit.distance : length);
    debugView_->AddLine(origin, end, PhysicsDebugView::kCastColor);
    if (found) debugView_->AddLine(hit.point, hit.point + hit.normal * 0.25f, PhysicsDebugView::kHitColor);
  }
  return found;
}

bool PhysicsWorld::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction,
                           const Quat& orientation, RaycastHit& hit, float maxDistance, std::uint32_t mask,
                           QueryTriggerInteraction triggers) {
  Vec3 dir = math::SafeNormalize(direction);
  float length = CastLength(maxDistance);
  if (dir == Vec3(0.f) || length <= 0.f) return false;
  SyncForQuery();
  // A flat box (a camera's near plane) still needs some thickness for the sweep's support mapping.
  Vec3 half = glm::max(glm::abs(halfExtents), Vec3(1e-3f));
  // Half extents of (0.5, -0.3, 0) arrive here as (0.5, 0.3, 0.001).
  btBoxShape box(ToBt(half));
  bool found = Sweep(*impl_->world, box, center, orientation, dir, length,
                     CastFilter{mask, triggers, queriesHitTriggers_}, hit);
  if (debugView_) {
    Vec3 end = center + dir * (found ? hit.distance : length);
    debugView_->AddLine(center, end, PhysicsDebugView::kCastColor);
    if (found) debugView_->AddLine(hit.point, hit.point + hit.normal * 0.25f, PhysicsDebugView::kHitColor);
  }
  return found;
}

}  // namespace engine

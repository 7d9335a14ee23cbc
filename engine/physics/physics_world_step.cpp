#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/scene_object.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/physics_world_impl.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

using detail::FromBt;

namespace {

int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

void detail::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  // The guards' animated ragdoll bones (kinematic) overlap one another and the level (static) all the
  // time: their narrow phase was most of the step. Triggers are gathered by their own contact tests.
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

int PhysicsWorld::touchingPairCount() const {
  btDispatcher* d = impl_->world->getDispatcher();
  int n = 0;
  for (int i = 0; i < d->getNumManifolds(); ++i)
    if (d->getManifoldByIndexInternal(i)->getNumContacts() > 0) ++n;
  return n;
}

void PhysicsWorld::BuildJoints() {
  for (Joint* j : joints_) {
    auto& s = *j->slot_;
    Rigidbody* own = j->OwnBody();
    btRigidBody* a = own && own->slot_->inWorld ? own->slot_->body.get() : nullptr;
    Rigidbody* other = j->connectedBody();
    btRigidBody* b = nullptr;
    bool ok = a != nullptr;
    if (other) {
      if (other->slot_->inWorld)
        b = other->slot_->body.get();
      else
        ok = false;
    }
    if (ok && s.inWorld && !s.dirty && s.a == a && s.b == b) continue;
    if (s.constraint && s.inWorld) impl_->world->removeConstraint(s.constraint.get());
    s.constraint.reset();
    s.inWorld = false;
    s.a = s.b = nullptr;
    if (!ok) continue;
    if (!s.configured) {
      Quat ownRot = own->transform().rotation();
      if (j->autoConfigure_) {
        Vec3 world = own->transform().TransformPoint(j->anchor_);
        j->connectedAnchor_ = other ? other->transform().InverseTransformPoint(world) : world;
      }
      s.restRotation = other ? glm::inverse(other->transform().rotation()) * ownRot : ownRot;
      s.configured = true;
    }
    s.constraint = j->MakeConstraint(*a, b);
    if (s.constraint) impl_->world->addConstraint(s.constraint.get(), true);
    s.a = a;
    s.b = b;
    s.inWorld = true;
    s.dirty = false;
  }
}

void PhysicsWorld::WriteBodiesOut() {
  auto& order = impl_->order;
  order.clear();
  // Depths change only with the hierarchy: walked again after a change only.
  const std::uint64_t structure = SceneObject::structureVersion();
  for (Rigidbody* b : bodies_) {
    auto& s = *b->slot_;
    if (!s.inWorld) continue;
    if (s.depthStructure != structure) {
      s.depth = Depth(b->gameObject());
      s.depthStructure = structure;
    }
    order.emplace_back(s.depth, b);
  }
  // Parents first: a parent's write moves its children, which then write their own world pose.
  std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (auto& [depth, b] : order) {
    auto& s = *b->slot_;
    Transform& t = b->transform();
    if (b->isKinematic_) {
      if (s.pendingPosition || s.pendingRotation) {
        const btTransform& pose = s.motion->pose;
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        s.pendingPosition = s.pendingRotation = false;
        s.body->setWorldTransform(pose);
      }
      s.syncedVersion = t.version();
      continue;
    }
    if (!s.body->isActive() && t.version() == s.syncedVersion) continue;
    const btTransform& pose = s.body->getWorldTransform();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    s.syncedVersion = t.version();
  }
  // A child's write does not touch its parent, but a parent's write bumps its children: record last.
  for (auto& [depth, b] : order) b->slot_->syncedVersion = b->transform().version();
}

void PhysicsWorld::Step(float dt) {
  if (dt <= 0.f) return;
  if (std::abs(dt - lastDt_) > 1e-7f) {
    lastDt_ = dt;
    for (Rigidbody* b : bodies_) RefreshBodySettings(*b);  // drag depends on the step length
  }
  Sync();
  BuildJoints();
  for (Joint* j : joints_)
    if (j->slot_->inWorld) j->BeforeStep(dt);
  impl_->world->stepSimulation(dt, 0, dt);
  for (Joint* j : joints_)
    if (j->slot_->inWorld) j->AfterStep();
  WriteBodiesOut();
  // Only the bodies' own writes moved anything since the sync: carried colliders kept their place in them.
  SyncStatics(false);
  GatherTriggers();
}

}  // namespace engine

#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/core/engine_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/joint.hpp"
#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world_impl.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

using detail::FromBt;
using detail::ToBt;

namespace {

constexpr float kScaleEpsilon = 1e-5f;

Vec3 ShapeOrigin(const Collider& c) {
  const Transform& t = c.transform();
  return t.position() + t.rotation() * (c.center() * t.lossyScale());
}

btTransform ShapePose(const Collider& c) { return ToBt(ShapeOrigin(c), c.transform().rotation()); }

bool IsStaticMesh(const Collider& c) { return c.GetType().IsA<MeshCollider>(); }

// The body whose compound should hold `c`: the body it is attached to, unless it keeps an object of its
// own (triggers and meshes).
Rigidbody* CarrierOf(const Collider& c) {
  if (c.isTrigger() || IsStaticMesh(c)) return nullptr;
  return c.attachedRigidbody();
}

// Bodies asleep on an object that leaves the world would float where they are: wake what touches it.
void WakeTouching(btCollisionWorld& world, const btCollisionObject* object) {
  btDispatcher* d = world.getDispatcher();
  for (int i = 0; i < d->getNumManifolds(); ++i) {
    btPersistentManifold* m = d->getManifoldByIndexInternal(i);
    const btCollisionObject* other = m->getBody0() == object ? m->getBody1() : m->getBody1() == object ? m->getBody0() : nullptr;
    if (other && m->getNumContacts() > 0) const_cast<btCollisionObject*>(other)->activate(true);
  }
}

void RemoveObject(btCollisionWorld& world, btCollisionObject* object) {
  WakeTouching(world, object);
  world.removeCollisionObject(object);
}

// A body's drag slows it by v *= 1 / (1 + drag * dt) each step; Bullet damps by v *= (1 - d)^dt.
float BulletDamping(float drag, float dt) {
  if (drag <= 0.f || dt <= 0.f) return 0.f;
  float perStep = 1.f / (1.f + drag * dt);
  return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()) {
  // A double-precision Bullet behind single-precision headers breaks silently: refuse to run on it.
  if (btIsDoublePrecision()) throw std::logic_error("Bullet was built in double precision; the engine needs single");
  impl_->config = std::make_unique<btDefaultCollisionConfiguration>();
  impl_->dispatcher = std::make_unique<btCollisionDispatcher>(impl_->config.get());
  impl_->dispatcher->setNearCallback(&detail::NearCallback);
  impl_->broadphase = std::make_unique<btDbvtBroadphase>();
  impl_->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  impl_->world = std::make_unique<detail::DynamicsWorld>(impl_->dispatcher.get(), impl_->broadphase.get(),
                                                         impl_->solver.get(), impl_->config.get());
  impl_->world->setGravity(btVector3(0.f, -9.81f, 0.f));
  std::fill(std::begin(matrix_), std::end(matrix_), LayerMask::kEverything);
  engine.AddHook(FrameStage::Physics, hook_order::kPhysicsSimulation, [this] { Step(Time::fixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
  // Components unregister while the engine clears its scenes; whatever is left is taken out of Bullet
  // here so that the world never outlives a pointer into it.
  btDiscreteDynamicsWorld& w = *impl_->world;
  for (int i = w.getNumConstraints() - 1; i >= 0; --i) w.removeConstraint(w.getConstraint(i));
  btCollisionObjectArray& objects = w.getCollisionObjectArray();
  for (int i = objects.size() - 1; i >= 0; --i) w.removeCollisionObject(objects[i]);
  for (Joint* j : joints_) j->slot_->inWorld = false;
  for (Rigidbody* b : bodies_) b->slot_->inWorld = false;
  for (Collider* c : colliders_) c->slot_->objectInWorld = false;
}

PhysicsWorld& PhysicsWorld::Get() { return EngineService<PhysicsWorld>::Get(); }
PhysicsWorld* PhysicsWorld::TryGet() { return EngineService<PhysicsWorld>::TryGet(); }

int PhysicsWorld::bulletObjectCount() const { return impl_->world->getNumCollisionObjects(); }

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }

void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->world->setGravity(ToBt(g));
  for (Rigidbody* b : bodies_)
    if (b->slot_->inWorld) RefreshBodySettings(*b);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31) throw std::out_of_range("layer1");
  if (b < 0 || b > 31) throw std::out_of_range("layer2");
  auto set = [&](int row, int col) {
    if (ignore)
      matrix_[row] &= ~LayerMask::Bit(col);
    else
      matrix_[row] |= LayerMask::Bit(col);
  };
  set(a, b);
  set(b, a);
  // Broadphase filters are fixed when objects enter the world: re-enter everything.
  for (Collider* c : colliders_) c->slot_->objectLayer = -2;
  for (Rigidbody* r : bodies_) r->slot_->rebuild = true;
  structureDirty_ = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31) throw std::out_of_range("layer1");
  if (b < 0 || b > 31) throw std::out_of_range("layer2");
  return (matrix_[a] & LayerMask::Bit(b)) == 0;
}

// ---- registration ---------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.slot_->registered) return;
  c.slot_->registered = true;
  c.slot_->joinOrder = ++impl_->joins;
  colliders_.push_back(&c);
  structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.slot_->registered) return;
  DetachCollider(c);
  c.slot_->registered = false;
  colliders_.erase(std::find(colliders_.begin(), colliders_.end(), &c));
  auto& ov = impl_->overlaps;
  ov.erase(std::remove_if(ov.begin(), ov.end(), [&](const auto& p) { return p.first == &c || p.second == &c; }),
           ov.end());
  structureDirty_ = true;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (b.slot_->registered) return;
  b.slot_->registered = true;
  b.slot_->rebuild = true;
  bodies_.push_back(&b);
  structureDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  if (!b.slot_->registered) return;
  RemoveBodyFromWorld(b);
  for (Collider* c : b.slot_->children) c->slot_->body = nullptr;
  b.slot_->children.clear();
  b.slot_->registered = false;
  bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &b));
  structureDirty_ = true;
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (j.slot_->registered) return;
  j.slot_->registered = true;
  j.slot_->dirty = true;
  joints_.push_back(&j);
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  if (!j.slot_->registered) return;
  auto& s = *j.slot_;
  if (s.constraint && s.inWorld) impl_->world->removeConstraint(s.constraint.get());
  s.constraint.reset();
  s.inWorld = false;
  s.registered = false;
  joints_.erase(std::find(joints_.begin(), joints_.end(), &j));
}

// ---- structure ------------------------------------------------------------------------------------

void PhysicsWorld::DetachCollider(Collider& c) {
  auto& s = *c.slot_;
  if (s.object && s.objectInWorld) RemoveObject(*impl_->world, s.object.get());
  s.objectInWorld = false;
  s.object.reset();
  if (s.body) {
    // The body's shape is this collider's, or a compound holding it, and a destroyed collider takes its
    // shape along: the body leaves the world and holds its placeholder until it is rebuilt (at the next
    // sync, which anything asking for the body runs first).
    auto& b = *s.body->slot_;
    RemoveBodyFromWorld(*s.body);
    if (b.body && b.placeholder) b.body->setCollisionShape(b.placeholder.get());
    b.compound.reset();
    b.rebuild = true;
    s.body = nullptr;
  }
}

void PhysicsWorld::AttachCollider(Collider& c) {
  auto& s = *c.slot_;
  Vec3 scale = c.transform().lossyScale();
  if (s.shapeDirty || glm::any(glm::greaterThan(glm::abs(scale - s.shapeScale), Vec3(kScaleEpsilon)))) {
    // The old shape may still be referenced by an object or a compound: take those out first.
    Rigidbody* holder = s.body;
    if (holder) RemoveBodyFromWorld(*holder);  // Bullet must not see the old shape again
    DetachCollider(c);
    if (holder) holder->slot_->rebuild = true;
    s.shape = c.MakeShape(scale);
    s.shapeScale = scale;
    s.shapeDirty = false;
  }
  if (!s.shape) {
    DetachCollider(c);
    return;
  }
  Rigidbody* body = CarrierOf(c);
  if (IsStaticMesh(c) && !s.warnedStaticMesh) {
    Rigidbody* attached = c.attachedRigidbody();
    if (attached && !attached->isKinematic()) {
      Log::Warning("MeshCollider '" + c.gameObject().GetName() + "' stays static: a simulated body cannot carry a mesh",
                   &c.gameObject());
      s.warnedStaticMesh = true;
    }
  }
  if (body) {
    if (s.object) {
      if (s.objectInWorld) RemoveObject(*impl_->world, s.object.get());
      s.object.reset();
      s.objectInWorld = false;
    }
    if (s.body != body) {
      if (s.body) s.body->slot_->rebuild = true;
      s.body = body;
      body->slot_->rebuild = true;
    }
    return;
  }
  if (s.body) {
    s.body->slot_->rebuild = true;
    s.body = nullptr;
  }
  int layer = c.gameObject().layer();
  bool trigger = c.isTrigger();
  if (s.object && s.objectInWorld && s.objectLayer == layer && s.objectTrigger == trigger) return;
  if (s.object && s.objectInWorld) RemoveObject(*impl_->world, s.object.get());
  if (!s.object) s.object = std::make_unique<btCollisionObject>();
  s.object->setCollisionShape(s.shape.get());
  s.object->setUserPointer(&s.owner);
  s.object->setWorldTransform(ShapePose(c));
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  s.object->setCollisionFlags(flags);
  impl_->world->addCollisionObject(s.object.get(), static_cast<int>(LayerMask::Bit(layer)),
                                   static_cast<int>(matrix_[layer]));
  s.objectInWorld = true;
  s.hasLastTriggerPose = false;
  s.objectLayer = layer;
  s.objectTrigger = trigger;
  s.syncedVersion = c.transform().version();
}

void PhysicsWorld::ApplyStructure() {
  // Colliders may rebuild shapes and move between bodies; bodies then rebuild their compounds.
  while (structureDirty_) {
    structureDirty_ = false;
    for (Collider* c : colliders_) AttachCollider(*c);
    for (Rigidbody* b : bodies_) {
      auto& s = *b->slot_;
      if (s.layer != b->gameObject().layer()) s.rebuild = true;
      if (s.rebuild || !s.inWorld) RebuildBody(*b);
    }
  }
}

void PhysicsWorld::RebuildBody(Rigidbody& b) {
  auto& s = *b.slot_;
  RemoveBodyFromWorld(b);
  s.children.clear();
  for (Collider* c : colliders_)
    if (c->slot_->body == &b) s.children.push_back(c);
  // Children in hierarchy order, so that the compound is the same whatever the order of enabling.
  std::vector<std::pair<int, Collider*>> ordered;
  int index = 0;
  b.gameObject().ForEachInHierarchy([&](SceneObject& o) {
    for (Collider* c : s.children)
      if (&c->gameObject() == &o) ordered.emplace_back(index++, c);
  });
  s.children.clear();
  for (auto& [i, c] : ordered) s.children.push_back(c);

  const Transform& t = b.transform();
  btTransform bodyPose = ToBt(t.position(), t.rotation());
  btTransform inverse = bodyPose.inverse();
  s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(s.children.size()));
  for (Collider* c : s.children) s.compound->addChildShape(inverse * ShapePose(*c), c->slot_->shape.get());
  if (!s.placeholder) s.placeholder = std::make_unique<btSphereShape>(0.05f);
  btCollisionShape* shape = s.children.empty() ? static_cast<btCollisionShape*>(s.placeholder.get())
                                               : static_cast<btCollisionShape*>(s.compound.get());
  // One collider at the body's own frame is used as it is: Bullet's continuous collision only sweeps
  // convex body shapes, never compounds.
  if (s.children.size() == 1) {
    btTransform rel = inverse * ShapePose(*s.children.front());
    if (rel.getOrigin().length2() < 1e-10f && std::abs(rel.getRotation().getW()) > 1.f - 1e-6f)
      shape = s.children.front()->slot_->shape.get();
  }
  if (!s.motion) s.motion = std::make_unique<detail::BodyMotionState>();
  s.motion->pose = bodyPose;
  if (!s.body) {
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, s.motion.get(), shape);
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setUserPointer(&s.owner);
  } else {
    s.body->setCollisionShape(shape);
    s.body->setMotionState(s.motion.get());
  }
  s.body->setWorldTransform(bodyPose);
  s.body->setInterpolationWorldTransform(bodyPose);
  s.rebuild = false;
  AddBodyToWorld(b);
  s.syncedVersion = t.version();
}

void PhysicsWorld::AddBodyToWorld(Rigidbody& b) {
  auto& s = *b.slot_;
  if (s.inWorld || !s.body) return;
  int layer = b.gameObject().layer();
  s.layer = layer;
  RefreshBodySettings(b);
  // A body without a solid collider (none, or triggers only) touches nothing: its placeholder shape only
  // gives Bullet something to integrate. It stays in the world for its joints and carried triggers.
  const int mask = s.children.empty() ? 0 : static_cast<int>(matrix_[layer]);
  impl_->world->addRigidBody(s.body.get(), static_cast<int>(LayerMask::Bit(layer)), mask);
  s.inWorld = true;
  RefreshBodySettings(b);  // addRigidBody resets gravity
}

void PhysicsWorld::RemoveBodyFromWorld(Rigidbody& b) {
  auto& s = *b.slot_;
  if (!s.inWorld) return;
  DropConstraintsOf(b);
  WakeTouching(*impl_->world, s.body.get());
  impl_->world->removeRigidBody(s.body.get());
  s.inWorld = false;
}

void PhysicsWorld::DropConstraintsOf(Rigidbody& b) {
  btRigidBody* rb = b.slot_->body.get();
  if (!rb) return;
  for (Joint* j : joints_) {
    auto& s = *j->slot_;
    if (s.a != rb && s.b != rb) continue;
    if (s.constraint && s.inWorld) impl_->world->removeConstraint(s.constraint.get());
    s.constraint.reset();
    s.inWorld = false;
    s.a = s.b = nullptr;
  }
}

void PhysicsWorld::RefreshBodySettings(Rigidbody& b) {
  auto& s = *b.slot_;
  if (!s.body) return;
  btRigidBody& rb = *s.body;
  btCollisionShape* shape = rb.getCollisionShape();
  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.isKinematic_) {
    rb.setMassProps(0.f, btVector3(0.f, 0.f, 0.f));
    // setMassProps(0) marks the body static, and a static body is left out of the world's moving set
    // for good: a kinematic body that later turns simulated would never move.
    rb.setCollisionFlags((flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT);
    rb.setActivationState(DISABLE_DEACTIVATION);
    rb.setLinearVelocity(btVector3(0.f, 0.f, 0.f));
    rb.setAngularVelocity(btVector3(0.f, 0.f, 0.f));
  } else {
    rb.setCollisionFlags(flags);
    btVector3 inertia(0.f, 0.f, 0.f);
    if (s.children.empty())
      inertia = btVector3(1.f, 1.f, 1.f) * (0.4f * b.mass_ * 0.05f * 0.05f);
    else
      shape->calculateLocalInertia(b.mass_, inertia);
    rb.setMassProps(b.mass_, inertia);
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    rb.activate(true);
  }
  rb.updateInertiaTensor();
  if (b.useGravity_ && !b.isKinematic_) {
    rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(impl_->world->getGravity());
  } else {
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(btVector3(0.f, 0.f, 0.f));
  }
  float dt = Time::fixedDeltaTime() > 0.f ? Time::fixedDeltaTime() : 0.02f;
  rb.setDamping(BulletDamping(b.drag_, dt), BulletDamping(b.angularDrag_, dt));
  if (b.collisionMode_ == CollisionDetectionMode::Discrete || b.isKinematic_) {
    rb.setCcdMotionThreshold(0.f);
    rb.setCcdSweptSphereRadius(0.f);
  } else {
    // Sweep once the body moves more than a fraction of its smallest extent in a step.
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 size = hi - lo;
    float smallest = std::max(0.01f, std::min({size.x(), size.y(), size.z()}));
    rb.setCcdMotionThreshold(smallest * 0.25f);
    rb.setCcdSweptSphereRadius(smallest * 0.4f);
  }
}

// ---- sync -----------------------------------------------------------------------------------------

void PhysicsWorld::SyncStatics(bool carriedPoses) {
  // Only a hierarchy change moves a collider between bodies (bodies coming and going mark the structure
  // themselves): the walk up to the nearest body is skipped while there was none.
  const std::uint64_t structure = SceneObject::structureVersion();
  const bool hierarchyChanged = structure != syncedStructure_;
  syncedStructure_ = structure;
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    detail::PrefetchAhead(colliders_, i, [](const Collider& x) { return x.slot_.get(); });
    Collider* c = colliders_[i];
    auto& s = *c->slot_;
    if (s.object && c->gameObject().layer() != s.objectLayer) structureDirty_ = true;  // moved to another layer
    const Transform& t = c->transform();
    if (t.version() == s.syncedVersion) continue;
    s.syncedVersion = t.version();
    // Re-parenting moves the transform too: a collider moved under a body, or out from under one.
    if (hierarchyChanged && (s.shape ? CarrierOf(*c) : nullptr) != s.body) {
      structureDirty_ = true;
      continue;
    }
    Vec3 scale = t.lossyScale();
    if (glm::any(glm::greaterThan(glm::abs(scale - s.shapeScale), Vec3(kScaleEpsilon)))) {
      s.shapeDirty = true;
      structureDirty_ = true;
      continue;
    }
    if (s.object && s.objectInWorld) {
      s.object->setWorldTransform(ShapePose(*c));
      impl_->world->updateSingleAabb(s.object.get());
    } else if (carriedPoses && s.body && &c->gameObject() != &s.body->gameObject()) {
      // A collider on the body's own object cannot move within it; one below may have been moved.
      UpdateCarriedPose(*c);
    }
  }
  if (structureDirty_) ApplyStructure();
}

void PhysicsWorld::UpdateCarriedPose(Collider& c) {
  Rigidbody& b = *c.slot_->body;
  auto& s = *b.slot_;
  if (!s.body || !s.compound || s.rebuild) return;
  const auto it = std::find(s.children.begin(), s.children.end(), &c);
  if (it == s.children.end()) return;
  const int index = static_cast<int>(it - s.children.begin());
  const Transform& t = b.transform();
  const btTransform rel = ToBt(t.position(), t.rotation()).inverse() * ShapePose(c);
  const btTransform& old = s.compound->getChildTransform(index);
  // Moving the body bumps its colliders' versions as well: only a change of the pose within it counts.
  // The tolerance (0.1 mm) stays above the rounding of world poses, which must not wake a body each step.
  if ((rel.getOrigin() - old.getOrigin()).length2() < 1e-8f &&
      std::abs(rel.getRotation().dot(old.getRotation())) > 1.f - 1e-6f)
    return;
  if (s.body->getCollisionShape() != s.compound.get()) {
    // The single-shape shortcut has no child pose to change: make the compound again.
    s.rebuild = true;
    structureDirty_ = true;
    return;
  }
  s.compound->updateChildTransform(index, rel, true);
  if (!b.isKinematic_) {
    btVector3 inertia(0.f, 0.f, 0.f);
    s.compound->calculateLocalInertia(b.mass_, inertia);
    s.body->setMassProps(b.mass_, inertia);
    s.body->updateInertiaTensor();
  }
  s.body->activate(true);
  if (s.inWorld) impl_->world->updateSingleAabb(s.body.get());
}

void PhysicsWorld::SyncBodiesIn() {
  for (std::size_t i = 0; i < bodies_.size(); ++i) {
    detail::PrefetchAhead(bodies_, i, [](const Rigidbody& x) { return x.slot_.get(); });
    Rigidbody* b = bodies_[i];
    auto& s = *b->slot_;
    if (!s.inWorld) continue;
    if (b->gameObject().layer() != s.layer) {
      s.rebuild = true;
      structureDirty_ = true;
    }
    const Transform& t = b->transform();
    bool moved = t.version() != s.syncedVersion;
    if (!moved && !s.pendingPosition && !s.pendingRotation) continue;
    // Each walks the parent chain: once.
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    Vec3 p = s.pendingPosition ? s.movePosition : position;
    Quat q = s.pendingRotation ? s.moveRotation : rotation;
    btTransform pose = ToBt(p, q);
    if (b->isKinematic_) {
      // Bullet takes the motion state's pose at the step and derives the velocity from the last pose.
      s.motion->pose = pose;
      if (moved) {
        s.body->setWorldTransform(ToBt(position, rotation));
        impl_->world->updateSingleAabb(s.body.get());
      }
      s.syncedVersion = t.version();
    } else {
      s.motion->pose = pose;
      s.body->setWorldTransform(pose);
      s.body->setInterpolationWorldTransform(pose);
      s.body->activate(true);
      impl_->world->updateSingleAabb(s.body.get());
      s.pendingPosition = s.pendingRotation = false;
      s.syncedVersion = t.version();
    }
  }
}

void PhysicsWorld::Sync() {
  ApplyStructure();
  SyncStatics(true);
  SyncBodiesIn();
  if (structureDirty_) ApplyStructure();  // a body changed layers
  querySyncFrame_ = Time::frameCount();
}

void PhysicsWorld::SyncForQuery() {
  // Walking every collider's transform costs more than a cast: once a frame is enough for casts.
  if (structureDirty_ || querySyncFrame_ != Time::frameCount()) Sync();
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return *impl_->world; }

}  // namespace engine

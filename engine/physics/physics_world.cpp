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
#include "engine/physics/physics_debug_view.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/rigidbody.hpp"

namespace engine {

using detail::FromBt;
using detail::ToBt;

struct PhysicsWorld::Impl {
  // Declared in the order Bullet needs them built; destroyed in reverse.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  // Trigger pairs overlapping after the last step, each as (lower, higher) address.
  std::vector<std::pair<Collider*, Collider*>> overlaps;
  std::vector<std::pair<Collider*, Collider*>> scratch;
  // Per-step buffers, kept to avoid allocating every step.
  std::vector<Collider*> found;
  std::vector<std::pair<int, Rigidbody*>> order;
};

namespace {

constexpr float kScaleEpsilon = 1e-5f;

Vec3 ShapeOrigin(const Collider& c) {
  const Transform& t = c.transform();
  return t.position() + t.rotation() * (c.center() * t.lossyScale());
}

btTransform ShapePose(const Collider& c) { return ToBt(ShapeOrigin(c), c.transform().rotation()); }

int Depth(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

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

void Deliver(Collider& self, Collider& other) {
  std::vector<Ref<Behaviour>> targets;
  Ref<Collider> otherRef(other);
  detail::InvokeEventHandler(self.gameObject(), Handler::OnTriggerEnter, targets, [&](Behaviour& b) {
    if (Collider* oc = otherRef.Get()) b.OnTriggerEnter(*oc);  // a handler before may have destroyed it
  });
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()) {
  // A double-precision Bullet behind single-precision headers breaks silently: refuse to run on it.
  if (btIsDoublePrecision()) throw std::logic_error("Bullet was built in double precision; the engine needs single");
  impl_->config = std::make_unique<btDefaultCollisionConfiguration>();
  impl_->dispatcher = std::make_unique<btCollisionDispatcher>(impl_->config.get());
  impl_->broadphase = std::make_unique<btDbvtBroadphase>();
  impl_->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  impl_->world = std::make_unique<btDiscreteDynamicsWorld>(impl_->dispatcher.get(), impl_->broadphase.get(),
                                                           impl_->solver.get(), impl_->config.get());
  impl_->world->setGravity(btVector3(0.f, -9.81f, 0.f));
  std::fill(std::begin(matrix_), std::end(matrix_), LayerMask::kEverything);
  engine.AddHook(FrameStage::Physics, 0, [this] { Step(Time::fixedDeltaTime()); });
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
    s.body->slot_->rebuild = true;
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

// ---- stepping -------------------------------------------------------------------------------------

void PhysicsWorld::SyncStatics(bool carriedPoses) {
  // Only a hierarchy change moves a collider between bodies (bodies coming and going mark the structure
  // themselves): the walk up to the nearest body is skipped while there was none.
  const std::uint64_t structure = SceneObject::structureVersion();
  const bool hierarchyChanged = structure != syncedStructure_;
  syncedStructure_ = structure;
  for (Collider* c : colliders_) {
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
  for (Rigidbody* b : bodies_) {
    auto& s = *b->slot_;
    if (!s.inWorld) continue;
    if (b->gameObject().layer() != s.layer) {
      s.rebuild = true;
      structureDirty_ = true;
    }
    const Transform& t = b->transform();
    bool moved = t.version() != s.syncedVersion;
    if (!moved && !s.pendingPosition && !s.pendingRotation) continue;
    Vec3 p = s.pendingPosition ? s.movePosition : t.position();
    Quat q = s.pendingRotation ? s.moveRotation : t.rotation();
    btTransform pose = ToBt(p, q);
    if (b->isKinematic_) {
      // Bullet takes the motion state's pose at the step and derives the velocity from the last pose.
      s.motion->pose = pose;
      if (moved) {
        s.body->setWorldTransform(ToBt(t.position(), t.rotation()));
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
  for (Rigidbody* b : bodies_)
    if (b->slot_->inWorld) order.emplace_back(Depth(b->gameObject()), b);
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

// ---- triggers -------------------------------------------------------------------------------------

namespace {

struct TriggerContacts final : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self = nullptr;
  Collider* trigger = nullptr;
  const std::uint32_t* matrix = nullptr;
  std::vector<Collider*>* found = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self) return false;
    return (matrix[trigger->gameObject().layer()] & static_cast<std::uint32_t>(proxy->m_collisionFilterGroup)) != 0;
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
    TriggerContacts cb;
    cb.self = s.object.get();
    cb.trigger = c;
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
    Rigidbody* ownBody = c->attachedRigidbody();
    for (Collider* other : found) {
      Rigidbody* otherBody = other->attachedRigidbody();
      // A body's own colliders never trigger each other; a pair needs a body on at least one side.
      if (ownBody && ownBody == otherBody) continue;
      if (!ownBody && !otherBody) continue;
      if ((matrix_[c->gameObject().layer()] & LayerMask::Bit(other->gameObject().layer())) == 0) continue;
      now.emplace_back(std::min(c, other), std::max(c, other));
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

// ---- casts ----------------------------------------------------------------------------------------

namespace {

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

struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const CastFilter& f, const Vec3& o)
      : ClosestRayResultCallback(from, to), filter(f), origin(o) {}
  const CastFilter& filter;
  Vec3 origin;
  Collider* hit = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.MayAccept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = detail::ColliderOf(r.m_collisionObject, child);
    if (!filter.Accepts(c)) return m_closestHitFraction;
    // A ray that starts inside a solid shape does not hit it from within.
    if (r.m_hitFraction <= 0.f && !c->GetType().IsA<MeshCollider>()) return m_closestHitFraction;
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
    if (cp.getDistance() >= 0.f) return 0.f;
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
    cb.found = &tested.back().second;
    world->contactPairTest(probe.get(), const_cast<btCollisionObject*>(object), cb);
    auto& list = tested.back().second;
    return std::find(list.begin(), list.end(), c) != list.end();
  }
};

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, float len, const CastFilter& f, StartOverlaps& s)
      : ClosestConvexResultCallback(from, to), length(len), filter(f), start(s) {}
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


void FillHit(RaycastHit& hit, Collider& c, const Vec3& point, const Vec3& normal, float distance) {
  hit.point = point;
  hit.normal = math::SafeNormalize(normal);
  hit.distance = distance;
  hit.collider = Ref<Collider>(c);
  hit.transform = Ref<Transform>(c.transform());
}

float CastLength(float maxDistance) { return std::clamp(maxDistance, 0.f, Physics::kMaxCastDistance); }

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           std::uint32_t mask, QueryTriggerInteraction triggers) {
  Vec3 dir = math::SafeNormalize(direction);
  float length = CastLength(maxDistance);
  if (dir == Vec3(0.f) || length <= 0.f) return false;
  SyncForQuery();
  CastFilter filter{mask, triggers, queriesHitTriggers_};
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  RayCallback cb(from, to, filter, origin);
  impl_->world->rayTest(from, to, cb);
  bool found = cb.hasHit() && cb.hit;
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
  btTransform from = ToBt(start, rotation);
  btTransform to = ToBt(start + dir * length, rotation);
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

// ---- debug drawing --------------------------------------------------------------------------------

namespace {

class DebugDrawer final : public btIDebugDraw {
 public:
  explicit DebugDrawer(PhysicsDebugView& view) : view_(view) {}
  void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
    view_.AddLine(FromBt(from), FromBt(to), Color(color.x(), color.y(), color.z(), 1.f));
  }
  void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
  void reportErrorWarning(const char* text) override { Log::Warning(std::string("Bullet: ") + text); }
  void draw3dText(const btVector3&, const char*) override {}
  void setDebugMode(int mode) override { mode_ = mode; }
  int getDebugMode() const override { return mode_; }

 private:
  PhysicsDebugView& view_;
  int mode_ = DBG_DrawWireframe;
};

}  // namespace

void PhysicsWorld::DrawColliders(PhysicsDebugView& view) {
  SyncForQuery();
  DebugDrawer drawer(view);
  impl_->world->setDebugDrawer(&drawer);
  impl_->world->debugDrawWorld();
  impl_->world->setDebugDrawer(nullptr);
}

}  // namespace engine

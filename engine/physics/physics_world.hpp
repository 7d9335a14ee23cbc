#pragma once
// The physics world of the current engine: Bullet's dynamics world with the colliders, bodies and joints
// that are enabled on active objects. Made on first use (EngineService), stepped once per physics step in
// FrameStage::Physics with fixedDeltaTime, destroyed with the engine.
//
// Each step: structural changes (components enabled, disabled, re-parented, resized) are applied; static
// colliders, triggers and kinematic bodies take their transforms; spring forces are applied; Bullet steps
// once by exactly dt; simulated bodies write their transforms (parents before children); joints project;
// then trigger overlaps are gathered and each new pair's OnTriggerEnter is delivered, once per entry, to
// the behaviours of both objects (a pair needs a Rigidbody on at least one side, and layers that collide).
//
// The entries of one step arrive in the order their colliders joined the world (AddCollider: enabled on
// an active object; enabled again, it joins anew): pairs by their earlier-joined collider, then by the
// later, so a collider hears of what it met in that step in the order those joined. Within a pair the
// trigger's side is told first (the earlier-joined side when both or neither are triggers).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/physics/physics.hpp"

namespace engine {

class Engine;
class Collider;
class Rigidbody;
class Joint;
class PhysicsDebugView;
}  // namespace engine

class btDiscreteDynamicsWorld;

namespace engine {

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The current engine's world, made on first use.
  static PhysicsWorld& Get();
  // Null when none was made (nothing registered).
  static PhysicsWorld* TryGet();

  // One simulation step of dt seconds (the Physics hook calls it with fixedDeltaTime).
  void Step(float dt);
  // Applies pending structural and placement changes now. Steps always do; queries do when something was
  // enabled, disabled or resized, and otherwise once per frame: a transform moved by hand after the
  // frame's first query is seen by the next frame's queries, the next step, or after SyncTransforms.
  void Sync();
  void SyncTransforms() { Sync(); }

  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, std::uint32_t mask,
               QueryTriggerInteraction triggers);
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                  std::uint32_t mask, QueryTriggerInteraction triggers);
  bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, const Quat& orientation,
               RaycastHit& hit, float maxDistance, std::uint32_t mask, QueryTriggerInteraction triggers);

  Vec3 gravity() const;
  void SetGravity(const Vec3& g);
  bool queriesHitTriggers() const { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }
  void IgnoreLayerCollision(int a, int b, bool ignore);
  bool GetIgnoreLayerCollision(int a, int b) const;
  std::uint32_t CollisionMaskOf(int layer) const { return matrix_[static_cast<unsigned>(layer) & 31u]; }

  // The Bullet world itself, for tools and benchmarks that compare with raw Bullet calls.
  btDiscreteDynamicsWorld& bulletWorld();

  // Counts, for tests and the debug view.
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int bulletObjectCount() const;
  // Pairs of objects touching after the last step (Bullet's contact manifolds holding a point).
  int touchingPairCount() const;

  // Wireframes of every collider and of the casts made since the last Clear, when a view is attached.
  void SetDebugView(PhysicsDebugView* view) { debugView_ = view; }
  PhysicsDebugView* debugView() const { return debugView_; }
  void DrawColliders(PhysicsDebugView& view);

  // Component registration (from their OnEnable / OnDisable and setters).
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  // Something changed that needs the structure pass (shape, trigger flag, kinematic flag, hierarchy).
  void MarkStructureDirty() { structureDirty_ = true; }
  void RefreshBodySettings(Rigidbody& b);

  struct Impl;  // Bullet's objects and the step's buffers (physics_world_impl.hpp, internal to the module)
  Impl& impl() { return *impl_; }

 private:
  void ApplyStructure();
  void AttachCollider(Collider& c);
  void DetachCollider(Collider& c);
  void RebuildBody(Rigidbody& b);
  void AddBodyToWorld(Rigidbody& b);
  void RemoveBodyFromWorld(Rigidbody& b);
  void DropConstraintsOf(Rigidbody& b);
  void BuildJoints();
  // carriedPoses: also look for colliders moved within their body (not needed right after the step).
  void SyncStatics(bool carriedPoses);
  // A carried collider moved or turned within its body: its compound child follows.
  void UpdateCarriedPose(Collider& c);
  void SyncBodiesIn();
  void WriteBodiesOut();
  void GatherTriggers();
  int BodyFlags(const Rigidbody& b) const;

  std::unique_ptr<Impl> impl_;
  std::vector<Collider*> colliders_;  // registered (enabled, active); cleared by RemoveCollider
  std::vector<Rigidbody*> bodies_;
  std::vector<Joint*> joints_;
  std::uint32_t matrix_[32];
  bool queriesHitTriggers_ = true;
  bool structureDirty_ = false;
  int querySyncFrame_ = -1;
  std::uint64_t syncedStructure_ = 0;  // SceneObject::structureVersion() at the last SyncStatics
  void SyncForQuery();
  PhysicsDebugView* debugView_ = nullptr;
  float lastDt_ = 0.02f;
};

}  // namespace engine

#pragma once
// Internal to the physics world: the Bullet objects and step buffers behind PhysicsWorld. Only the
// physics_world*.cpp files include it, so the public header stays free of Bullet. One file per stage:
//   physics_world.cpp           lifetime, settings, registration, structure, sync of poses into Bullet
//   physics_world_step.cpp      the step: joints, Bullet's step, poses written back
//   physics_world_triggers.cpp  trigger overlaps gathered after the step, entries delivered
//   physics_world_casts.cpp     ray, sphere and box casts
//   physics_world_debug.cpp     wireframes for a PhysicsDebugView

#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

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

}  // namespace engine

#pragma once
// Internal to the physics world: the Bullet objects and step buffers behind PhysicsWorld. Only the
// physics_world*.cpp files include it, so the public header stays free of Bullet. One file per stage:
//   physics_world.cpp           lifetime, settings, registration, structure, sync of poses into Bullet
//   physics_world_step.cpp      the step: joints, Bullet's step, poses written back
//   physics_world_triggers.cpp  trigger overlaps gathered after the step, entries delivered
//   physics_world_casts.cpp     ray, sphere and box casts
//   physics_world_debug.cpp     wireframes for a PhysicsDebugView

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/dynamics_world.hpp"
#include "engine/physics/physics_internal.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

namespace detail {

// Two colliders whose overlap counts as a trigger entry, the one that joined the world first in front.
// Pairs compare by their colliders' join order alone.
struct TriggerPair {
  Collider* first = nullptr;
  Collider* second = nullptr;
  std::uint64_t firstJoined = 0;
  std::uint64_t secondJoined = 0;

  static TriggerPair Of(Collider& a, std::uint64_t aJoined, Collider& b, std::uint64_t bJoined) {
    if (bJoined < aJoined) return {&b, &a, bJoined, aJoined};
    return {&a, &b, aJoined, bJoined};
  }
  friend bool operator==(const TriggerPair& x, const TriggerPair& y) {
    return x.firstJoined == y.firstJoined && x.secondJoined == y.secondJoined;
  }
  friend bool operator<(const TriggerPair& x, const TriggerPair& y) {
    return x.firstJoined != y.firstJoined ? x.firstJoined < y.firstJoined : x.secondJoined < y.secondJoined;
  }
};

// The sync walks visit every collider and body each frame: their slots and transforms are scattered on
// the heap, so the walk is bound by memory latency. Asking for the objects a few entries ahead, one
// level of indirection per distance, lets those loads overlap.
// `slot` gives an item's slot (private to the world, which passes it in).
template <class T, class Slot>
inline void PrefetchAhead(const std::vector<T*>& items, std::size_t i, Slot slot) {
  constexpr std::size_t kFar = 12, kNear = 6;
  if (i + kFar < items.size()) __builtin_prefetch(items[i + kFar]);
  if (i + kNear < items.size()) {
    const T* next = items[i + kNear];
    __builtin_prefetch(slot(*next));
    __builtin_prefetch(&next->gameObject());
  }
  if (i + 2 < items.size()) __builtin_prefetch(&items[i + 2]->transform());
}

// Bullet's near callback, except for pairs of which neither side is simulated (static or kinematic on
// both): Bullet makes contacts for them all the same, but no solver, island or event ever reads those.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

}  // namespace detail

struct PhysicsWorld::Impl {
  // Declared in the order Bullet needs them built; destroyed in reverse.
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<detail::DynamicsWorld> world;
  // Colliders that joined so far: the last one's joinOrder.
  std::uint64_t joins = 0;
  // Trigger pairs overlapping after the last step, sorted.
  std::vector<detail::TriggerPair> overlaps;
  std::vector<detail::TriggerPair> scratch;
  // Per-step buffers, kept to avoid allocating every step.
  std::vector<Collider*> found;
  std::vector<std::pair<int, Rigidbody*>> order;
};

}  // namespace engine

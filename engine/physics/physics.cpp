/*
 * Forwards each static call to the PhysicsWorld current at that moment; no state is kept here, so
 * settings belong to that world.
 */
#include "engine/physics/physics.hpp"

#include "engine/physics/physics_world.hpp"

namespace engine {

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  return PhysicsWorld::Get().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         std::uint32_t layerMask, QueryTriggerInteraction triggers) {
  return PhysicsWorld::Get().SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                      const Quat& orientation, float maxDistance, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
  // The world takes orientation before hit, the reverse of this signature.
  return PhysicsWorld::Get().BoxCast(center, halfExtents, direction, orientation, hit, maxDistance, layerMask,
                                     triggers);
}

Vec3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
// Also refreshes each body in the world, which wakes simulated ones that were asleep.
void Physics::SetGravity(const Vec3& g) { PhysicsWorld::Get().SetGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers(); }
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Get().SetQueriesHitTriggers(hit); }
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // Layers outside 0 to 31 throw std::out_of_range. Each call makes all colliders and bodies
  // re-enter Bullet at the next sync, even if the pair's setting is unchanged, so avoid calling it
  // every frame.
  PhysicsWorld::Get().IgnoreLayerCollision(layer1, layer2, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  // True means the pair does not collide. It reads the matrix directly, so a change shows before
  // the next sync applies it.
  return PhysicsWorld::Get().GetIgnoreLayerCollision(layer1, layer2);
}

}  // namespace engine

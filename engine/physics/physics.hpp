#pragma once
// Queries and settings of the current engine's physics world, as static calls. Casts return the
// nearest hit among colliders whose layer is in `layerMask`; colliders that the cast's shape already
// overlaps at its origin are not hit. Casts reach at most kMaxCastDistance (single-precision Bullet:
// longer casts lose centimetres).
// Casts see colliders' poses as of the last sync, made at each physics step and by the first cast of a
// frame: a collider moved later in the frame is seen where it is from the next frame on. Colliders
// added, enabled, disabled, destroyed or reshaped are seen by the next cast.

#include <cstdint>

#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ray.hpp"
#include "engine/core/enum_traits.hpp"
#include "engine/physics/raycast_hit.hpp"

namespace engine {

// Whether a cast hits triggers: UseGlobal follows Physics::queriesHitTriggers (true by default).
ENGINE_ENUM(QueryTriggerInteraction, UseGlobal, Ignore, Collide)

class Physics {
 public:
  static constexpr float kInfinity = 1e30f;
  static constexpr float kMaxCastDistance = 1000.f;
  // Every layer but "Ignore Raycast".
  static constexpr std::uint32_t kDefaultRaycastLayers = ~LayerMask::Bit(layers::kIgnoreRaycast);
  static constexpr std::uint32_t kAllLayers = LayerMask::kEverything;

  static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                      std::uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      std::uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
  }
  // A radius of 0 casts a ray; a negative one throws std::invalid_argument("radius").
  static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = kInfinity,
                         std::uint32_t layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return SphereCast(ray.origin, radius, ray.direction, hit, maxDistance, layerMask, triggers);
  }
  // A box of halfExtents, turned by orientation, swept from center along direction.
  static bool BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                      const Quat& orientation = math::Identity(), float maxDistance = kInfinity,
                      std::uint32_t layerMask = kDefaultRaycastLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  static Vec3 gravity();
  static void SetGravity(const Vec3& g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);

  // The layer collision matrix (symmetric; every pair collides by default). Triggers follow it too.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

}  // namespace engine

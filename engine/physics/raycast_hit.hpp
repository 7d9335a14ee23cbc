#pragma once
// The record of a cast's nearest hit. Passed by value; its handles read as null once their object is gone.
// An empty record (nothing hit) carries only a point: callers that need "the point at the far end" set it.

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
  Vec3 point{0.f};
  Vec3 normal{0.f};
  // Along the cast direction from its origin; for sphere and box casts, how far the shape travelled.
  float distance = 0.f;
  Ref<Collider> collider;
  // The collider's transform.
  Ref<Transform> transform;

  // The body the collider is attached to, or null.
  Rigidbody* rigidbody() const;
  bool HasCollider() const { return static_cast<bool>(collider); }
};

}  // namespace engine

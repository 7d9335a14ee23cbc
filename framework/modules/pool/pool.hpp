#pragma once
// Pool: the static facade gameplay code spawns and despawns through, without holding the manager.
// Each call looks MPool up without waiting; when it is not registered the call logs
// "[Pool]: Action failed. MPool is not initialized." and spawns nothing (null) or despawns nothing.
// The returned transform is the caller's to use now, not to keep (hold a Ref<Transform> for that).

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/transform.hpp"
#include "framework/modules/pool/m_pool.hpp"

namespace corvane {

class Pool {
 public:
  // At a world position and rotation, under `parent` (the scene root when null).
  static engine::Transform* Spawn(const MPool::TemplateRef& tmpl, const engine::Vec3& position,
                                  const engine::Quat& rotation, engine::Transform* parent);
  // At a world position and rotation, at the scene root.
  static engine::Transform* Spawn(const MPool::TemplateRef& tmpl, const engine::Vec3& position,
                                  const engine::Quat& rotation);
  static void Despawn(engine::Component& component);
};

}  // namespace corvane

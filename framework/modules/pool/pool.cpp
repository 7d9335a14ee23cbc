/*
 * Looks the manager up on each call and forwards to it, turning a missing manager into a logged
 * error and a null or skipped result. Exceptions are not caught here: a null template or a lost
 * pool object still throws out of MPool through these calls.
 */
#include "framework/modules/pool/pool.hpp"

#include "engine/core/log.hpp"
#include "framework/core/managers/managers.hpp"

namespace corvane {

namespace {

MPool* Find() {
  MPool* manager = Managers::Resolve<MPool>();
  if (!manager) engine::Log::Error("[Pool]: Action failed. MPool is not initialized.");
  return manager;
}

}  // namespace

engine::Transform* Pool::Spawn(const MPool::TemplateRef& tmpl, const engine::Vec3& position,
                               const engine::Quat& rotation, engine::Transform* parent) {
  MPool* manager = Find();
  return manager ? &manager->Spawn(tmpl, position, rotation, parent) : nullptr;
}

engine::Transform* Pool::Spawn(const MPool::TemplateRef& tmpl, const engine::Vec3& position,
                               const engine::Quat& rotation) {
  MPool* manager = Find();
  // The manager returns a reference, so null here means that no manager was found.
  return manager ? &manager->Spawn(tmpl, position, rotation) : nullptr;
}

void Pool::Despawn(engine::Component& component) {
  if (MPool* manager = Find()) manager->Despawn(component);
}

}  // namespace corvane

/*
 * Forwards spawn and despawn requests to the scene's ObjectPool and returns the transform of what
 * was spawned. Each request resolves the pool first and checks the template second, so with both
 * missing the caller gets the std::logic_error, not the ArgumentNullError. Initialisation refuses
 * to register without a pool, yet the reference is still resolved on each call, because the pool
 * object can be destroyed later.
 */
#include "framework/modules/pool/m_pool.hpp"

#include <stdexcept>

#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/utilities/errors.hpp"

namespace corvane {

namespace {

// Returns its argument unchanged so that the check fits inside the call to the pool: a null
// template throws before the pool's Spawn is entered.
const MPool::TemplateRef& Checked(const MPool::TemplateRef& tmpl) {
  if (!tmpl) throw ArgumentNullError("tmpl");
  return tmpl;
}

}  // namespace

void MPool::VisitFields(engine::FieldVisitor& v) {
  Manager<MPool>::VisitFields(v);
  v.Field("_pool", _pool);
}

engine::Task<> MPool::ManagerInitialization() {
  if (!_pool) {
    LogError("The pool object (_pool) is not set: there is no ObjectPool to spawn from");
    LogError("Initialization failed!");
    AbortRegistration();
  }
  return engine::Task<>::Completed();
}

engine::ObjectPool& MPool::Pool() const {
  engine::ObjectPool* pool = _pool.Get();
  if (!pool) throw std::logic_error("MPool: the pool object (_pool) is not set or was destroyed");
  return *pool;
}

engine::Transform& MPool::Spawn(const TemplateRef& tmpl) { return Pool().Spawn(Checked(tmpl)).transform(); }

engine::Transform& MPool::Spawn(const TemplateRef& tmpl, engine::Transform* parent) {
  return Pool().Spawn(Checked(tmpl), parent).transform();
}

engine::Transform& MPool::Spawn(const TemplateRef& tmpl, const engine::Vec3& position, const engine::Quat& rotation) {
  return Pool().Spawn(Checked(tmpl), position, rotation).transform();
}

engine::Transform& MPool::Spawn(const TemplateRef& tmpl, const engine::Vec3& position, const engine::Quat& rotation,
                                engine::Transform* parent) {
  return Pool().Spawn(Checked(tmpl), position, rotation, parent).transform();
}

engine::Transform& MPool::Spawn(const TemplateRef& tmpl, engine::Transform* parent,
                                const engine::Vec3& localPosition, const engine::Quat& localRotation) {
  // The instance first appears at the template's own placement. Local values are relative to the
  // parent, so they are written after SetParent; written before it, they would describe a place
  // relative to the scene root.
  engine::Transform& spawned = Pool().Spawn(Checked(tmpl)).transform();
  spawned.SetParent(parent);
  spawned.SetLocalPosition(localPosition);
  spawned.SetLocalRotation(localRotation);
  return spawned;
}

void MPool::Despawn(engine::Component& component) { Despawn(component.gameObject()); }

// The pool parks an instance under its own object, world placement kept, and leaves anything it did not
// spawn where it is, with an error line.
void MPool::Despawn(engine::SceneObject& object) { Pool().Despawn(object); }

void MPool::DespawnAll() { Pool().DespawnAll(); }

}  // namespace corvane

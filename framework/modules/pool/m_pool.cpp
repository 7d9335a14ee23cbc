#include "framework/modules/pool/m_pool.hpp"

#include <stdexcept>

#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"
#include "framework/utilities/errors.hpp"

namespace corvane {

namespace {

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
  engine::Transform& spawned = Pool().Spawn(Checked(tmpl)).transform();
  spawned.SetParent(parent);
  spawned.SetLocalPosition(localPosition);
  spawned.SetLocalRotation(localRotation);
  return spawned;
}

void MPool::Despawn(engine::Component& component) { Despawn(component.gameObject()); }

void MPool::Despawn(engine::SceneObject& object) {
  engine::ObjectPool& pool = Pool();
  // Only a spawned instance is moved: a part of one stays attached, and the pool reports the mistake.
  if (pool.IsSpawned(object)) object.transform().SetParent(&pool.transform(), true);
  pool.Despawn(object);
}

void MPool::DespawnAll() {
  engine::ObjectPool& pool = Pool();
  for (const engine::Ref<engine::SceneObject>& instance : pool.spawned())
    if (engine::SceneObject* o = instance.Get()) o->transform().SetParent(&pool.transform(), true);
  pool.DespawnAll();
}

}  // namespace corvane

#pragma once
// MPool: the manager that owns the reference to the scene's object pool (`_pool`, set in the editor
// or by code before the manager is enabled) and re-parents consistently: every despawn first moves the
// instance under the pool object, keeping its world placement, so an instance spawned under a level
// survives that level's destruction. Without a pool object the manager logs and never registers.
//
// Templates are template assets (the same for a template named by its root transform or its root
// object); every spawn returns the instance's transform, active and placed as asked. A null template
// is an ArgumentNullError("tmpl"); using a manager whose pool object is gone is a std::logic_error.

#include "engine/content/template.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/pool/object_pool.hpp"
#include "framework/core/managers/manager.hpp"

namespace corvane {

class MPool final : public Manager<MPool> {
  ENGINE_OBJECT(MPool, corvane::Manager<MPool>)

 public:
  using TemplateRef = engine::AssetRef<engine::Template>;

  // At the template's own placement, at the scene root.
  engine::Transform& Spawn(const TemplateRef& tmpl);
  // Under `parent` (the scene root when null).
  engine::Transform& Spawn(const TemplateRef& tmpl, engine::Transform* parent);
  // At a world position and rotation, at the scene root.
  engine::Transform& Spawn(const TemplateRef& tmpl, const engine::Vec3& position, const engine::Quat& rotation);
  // At a world position and rotation, under `parent` (the scene root when null).
  engine::Transform& Spawn(const TemplateRef& tmpl, const engine::Vec3& position, const engine::Quat& rotation,
                           engine::Transform* parent);
  // Spawned, then put under `parent`, then placed at a local position and rotation.
  engine::Transform& Spawn(const TemplateRef& tmpl, engine::Transform* parent, const engine::Vec3& localPosition,
                           const engine::Quat& localRotation);

  // Despawns the instance that `component` belongs to (its scene object must be a spawned instance's
  // root; anything else is left where it is and reported by the pool).
  void Despawn(engine::Component& component);
  void Despawn(engine::SceneObject& object);
  void DespawnAll();

  engine::ObjectPool* pool() const { return _pool.Get(); }
  // The editor's field. Takes effect at the next initialisation (enable).
  void SetPool(engine::ObjectPool* pool) { _pool = engine::Ref<engine::ObjectPool>(pool); }

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;

 private:
  engine::ObjectPool& Pool() const;

  engine::Ref<engine::ObjectPool> _pool;
};

}  // namespace corvane

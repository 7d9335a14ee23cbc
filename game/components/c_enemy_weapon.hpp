#pragma once
// CEnemyWeapon: an enemy's gun, an entity of its own below the enemy. Its body (falls once the owner is
// dead), its laser sight, its muzzle, and the requests ESEnemyShooting carries out: disable it for good,
// fire one bullet at a world position.

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_value.hpp"
#include "engine/render/line_renderer.hpp"
#include "framework/core/ecs/entity_component.hpp"

namespace game {

class CEnemyWeapon final : public corvane::EntityComponent<CEnemyWeapon> {
  ENGINE_OBJECT(CEnemyWeapon, corvane::EntityComponent<CEnemyWeapon>)

 public:
  // Metres of laser sight.
  static constexpr float LINE_LENGTH = 5.f;

  engine::Rigidbody* Rb() const { return _rb.Get(); }
  void SetRb(engine::Rigidbody* rb) { _rb = engine::Ref<engine::Rigidbody>(rb); }
  engine::LineRenderer* LineRenderer() const { return _lineRenderer.Get(); }
  void SetLineRenderer(engine::LineRenderer* line) { _lineRenderer = engine::Ref<engine::LineRenderer>(line); }
  // The muzzle: origin and direction of the laser and the bullets.
  engine::Transform* BulletSpawnPoint() const { return _bulletSpawnPoint.Get(); }
  void SetBulletSpawnPoint(engine::Transform* muzzle) { _bulletSpawnPoint = engine::Ref<engine::Transform>(muzzle); }

  float LineLength = 0.f;
  // True once the owner is dead; never reset.
  engine::ObservableValue<bool> IsDisable{false};
  // Request: fire one bullet at this world position.
  engine::CommandStream<engine::Vec3> Shoot;

  void OnComponentCreation() override { LineLength = LINE_LENGTH; }

  void VisitFields(engine::FieldVisitor& v) override {
    EntityComponent::VisitFields(v);
    v.Field("_rb", _rb);
    v.Field("_lineRenderer", _lineRenderer);
    v.Field("_bulletSpawnPoint", _bulletSpawnPoint);
  }

 private:
  engine::Ref<engine::Rigidbody> _rb;
  engine::Ref<engine::LineRenderer> _lineRenderer;
  engine::Ref<engine::Transform> _bulletSpawnPoint;
};

}  // namespace game

#pragma once
// CoreConfig: the gameplay tuning values: aiming, the rope, the grapple spring, bullets and jumps.
// Lengths in metres, times in seconds. The defaults are those of a freshly made asset; the values in
// play are the shipped asset's own (content/configs/core.asset.json).

#include "engine/content/template.hpp"
#include "engine/core/animation_curve.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"

namespace game {

class CoreConfig final : public engine::Asset {
  ENGINE_OBJECT(CoreConfig, engine::Asset)

 public:
  // Aiming.
  float hookMaxLength = 18.5f;
  float aimSphereCastRadius = 0.25f;
  float dragMagnitudeForBreakAimLock = 35.f;
  float distForBreakAimLock = 12.f;
  bool rotateAfterJump = false;
  float rotationSpeed = 5.f;
  // The rope and its wobble.
  float ropeShootSpeed = 12.f;
  int ropeQuality = 500;
  float ropeDamper = 0.f;
  float ropeStrength = 0.f;
  float ropeVelocity = 0.f;
  float ropeWaveCount = 0.f;
  float ropeWaveHeight = 0.f;
  engine::AnimationCurve ropeAffectCurve;
  // The spring joint that holds a hooked body at the grapple point.
  float springMinDist = 0.1f;
  float springMaxDist = 0.2f;
  float springForce = 150.f;
  float springDamper = 70.f;
  float springMassScale = 4.5f;
  // Templates.
  engine::AssetRef<engine::Template> suckerPrefab;
  engine::AssetRef<engine::Template> grapplingRopePrefab;
  engine::AssetRef<engine::Template> bulletPrefab;
  // Bullets.
  float bulletLifeTime = 5.f;
  float bulletSpeed = 15.f;
  // Jumps and grabs.
  float delayForJump = 0.5f;
  float grapEnemyDuration = 1.f;
  float playerAndCamRotateDurationAfterJump = 0.5f;
  float jumpDuration = 0.8f;

  void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game

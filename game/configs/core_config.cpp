/*
 * Presents the tuning values to a visitor one by one, each paired with a string key equal to its
 * member's name.
 */
#include "game/configs/core_config.hpp"

namespace game {

// The base class is visited first, so its fields come before these. A new member needs a line here
// as well, since the visitor learns of this class's values through these calls alone. The keys are
// plain strings that the compiler does not compare with the members, so renaming a member leaves
// its key as it was.
void CoreConfig::VisitFields(engine::FieldVisitor& v) {
  Asset::VisitFields(v);
  v.Field("hookMaxLength", hookMaxLength);
  v.Field("aimSphereCastRadius", aimSphereCastRadius);
  v.Field("dragMagnitudeForBreakAimLock", dragMagnitudeForBreakAimLock);
  v.Field("distForBreakAimLock", distForBreakAimLock);
  v.Field("rotateAfterJump", rotateAfterJump);
  v.Field("rotationSpeed", rotationSpeed);
  v.Field("ropeShootSpeed", ropeShootSpeed);
  v.Field("ropeQuality", ropeQuality);
  v.Field("ropeDamper", ropeDamper);
  v.Field("ropeStrength", ropeStrength);
  v.Field("ropeVelocity", ropeVelocity);
  v.Field("ropeWaveCount", ropeWaveCount);
  v.Field("ropeWaveHeight", ropeWaveHeight);
  v.Field("ropeAffectCurve", ropeAffectCurve);
  v.Field("springMinDist", springMinDist);
  v.Field("springMaxDist", springMaxDist);
  v.Field("springForce", springForce);
  v.Field("springDamper", springDamper);
  v.Field("springMassScale", springMassScale);
  v.Field("suckerPrefab", suckerPrefab);
  v.Field("grapplingRopePrefab", grapplingRopePrefab);
  v.Field("bulletPrefab", bulletPrefab);
  v.Field("bulletLifeTime", bulletLifeTime);
  v.Field("bulletSpeed", bulletSpeed);
  v.Field("delayForJump", delayForJump);
  v.Field("grapEnemyDuration", grapEnemyDuration);
  v.Field("playerAndCamRotateDurationAfterJump", playerAndCamRotateDurationAfterJump);
  v.Field("jumpDuration", jumpDuration);
}

}  // namespace game

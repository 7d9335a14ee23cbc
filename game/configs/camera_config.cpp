/*
 * Exposes the camera's tuning values to a field visitor by name and, once loaded, makes sure the
 * pitch range is not inverted.
 */
#include "game/configs/camera_config.hpp"

namespace game {

void CameraConfig::VisitFields(engine::FieldVisitor& v) {
  Asset::VisitFields(v);
  v.Field("inputSensitivity", inputSensitivity);
  v.Field("offsetY", offsetY);
  v.Field("distance", distance);
  v.Field("focusRadius", focusRadius);
  v.Field("focusCentering", focusCentering);
  v.Field("rotationSpeed", rotationSpeed);
  v.Field("lookAtSpeed", lookAtSpeed);
  v.Field("inputRotZDampSpeed", inputRotZDampSpeed);
  v.Field("minVerticalAngle", minVerticalAngle);
  v.Field("maxVerticalAngle", maxVerticalAngle);
  v.Field("alignDelay", alignDelay);
  v.Field("alignSmoothRange", alignSmoothRange);
  v.Field("obstructionMask", obstructionMask);
}

void CameraConfig::OnLoaded() {
  // The lowest pitch wins: with a minimum of 10 and a maximum of -5 the maximum becomes 10, which
  // leaves a single allowed pitch.
  if (maxVerticalAngle < minVerticalAngle) maxVerticalAngle = minVerticalAngle;
}

}  // namespace game

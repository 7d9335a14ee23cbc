#pragma once
// CameraConfig: how the orbit camera follows, turns and avoids walls. Lengths in metres, angles in
// degrees, times in seconds; drag input arrives in viewport units (0 to 1 across the screen) per frame.
// The defaults are those of a freshly made asset; the values in play are the shipped asset's own
// (content/configs/camera.asset.json).

#include <cstdint>

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"

namespace game {

class CameraConfig final : public engine::Asset {
  ENGINE_OBJECT(CameraConfig, engine::Asset)

 public:
  // x scales vertical drags into pitch, y horizontal drags into yaw.
  engine::Vec2 inputSensitivity{10.f, 10.f};
  // Height of the camera above the orbit point, on top of the orbit itself.
  float offsetY = 3.f;
  float distance = 5.f;
  // How far the orbit point may lag behind the hero; 0 or less: no lag.
  float focusRadius = 5.f;
  // Share of the gap to the hero the orbit point closes per second (0..1).
  float focusCentering = 0.5f;
  // Degrees per second of manual and automatic rotation.
  float rotationSpeed = 90.f;
  // Rate of the turn toward an aim-lock target.
  float lookAtSpeed = 5.f;
  // Rate at which InputDotZ decays to 0 while the pointer rests.
  float inputRotZDampSpeed = 2.f;
  float minVerticalAngle = -45.f;
  float maxVerticalAngle = 45.f;
  // Seconds after the last manual rotation before the camera may align itself with the hero's travel.
  float alignDelay = 5.f;
  // Within this many degrees of the heading the alignment slows down.
  float alignSmoothRange = 45.f;
  // Layers that push the camera in front of them (-1: every layer).
  int obstructionMask = -1;

  std::uint32_t ObstructionMask() const { return static_cast<std::uint32_t>(obstructionMask); }

  void VisitFields(engine::FieldVisitor& v) override;
  // The editor's validation: a highest pitch below the lowest is raised to it.
  void OnLoaded() override;
};

}  // namespace game

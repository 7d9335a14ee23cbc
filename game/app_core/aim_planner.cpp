#include "game/app_core/aim_planner.hpp"

#include <algorithm>
#include <cmath>

#include "engine/platform/screen.hpp"
#include "game/app_managers/m_camera.hpp"

namespace game {

using engine::Vec2;
using engine::Vec3;
namespace math = engine::math;

namespace {
constexpr float kDegrees = 57.29578f;
}

Vec2 AimPlanner::AnglesToward(const MCamera& camera, const Vec3& target) {
  return AnglesToward(camera, camera.FocusPoint(), target);
}

Vec2 AimPlanner::AnglesToward(const MCamera& camera, const Vec3& focus, const Vec3& target) {
  const CameraConfig* c = camera.Config();
  if (!c) return camera.OrbitAngles();
  Vec2 angles = camera.OrbitAngles();
  // The camera orbits the point it looks past: where it stands depends on where it looks.
  for (int i = 0; i < 12; ++i) {
    const Vec3 look = math::Euler(angles.x, angles.y, 0.f) * math::kForward;
    const Vec3 from = focus - look * c->distance + math::kUp * c->offsetY;
    const Vec3 d = math::SafeNormalize(target - from);
    angles = Vec2(std::clamp(std::asin(std::clamp(-d.y, -1.f, 1.f)) * kDegrees, c->minVerticalAngle, c->maxVerticalAngle),
                  std::atan2(d.x, d.z) * kDegrees);
  }
  if (angles.y < 0.f) angles.y += 360.f;
  return angles;
}

Vec2 AimPlanner::AnglesFromCamera(MCamera& camera, const Vec3& target) {
  const engine::Transform* cam = camera.CamT();
  const CameraConfig* c = camera.Config();
  if (!cam || !c) return camera.OrbitAngles();
  const Vec3 d = math::SafeNormalize(target - cam->position());
  Vec2 angles(std::clamp(std::asin(std::clamp(-d.y, -1.f, 1.f)) * kDegrees, c->minVerticalAngle, c->maxVerticalAngle),
              std::atan2(d.x, d.z) * kDegrees);
  if (angles.y < 0.f) angles.y += 360.f;
  return angles;
}

Vec2 AimPlanner::CorrectionStep(const MCamera& camera, Vec2 left, float share, float frameTime) {
  const CameraConfig* c = camera.Config();
  if (!c) return left;
  // A scaled drag of 0.1 is the least that turns the camera: that many degrees, and a quarter more.
  const float least = 0.125f * c->rotationSpeed * frameTime;
  auto axis = [&](float v) {
    if (std::abs(v) <= least) return v;
    return std::copysign(std::max(std::abs(v) * share, least), v);
  };
  return {axis(left.x), axis(left.y)};
}

Vec2 AimPlanner::TurnTo(const MCamera& camera, Vec2 angles) {
  const Vec2 now = camera.OrbitAngles();
  return {angles.x - now.x, math::DeltaAngle(now.y, angles.y)};
}

Vec2 AimPlanner::DragFor(const MCamera& camera, Vec2 turn, float frameTime) {
  const CameraConfig* c = camera.Config();
  if (!c || frameTime <= 0.f) return Vec2(0.f);
  // A drag turns the camera by its length, whatever the frames it is spread over.
  const float perViewport = c->rotationSpeed * MCamera::REFERENCE_FRAME_TIME;
  // Yaw grows with a rightward drag, pitch shrinks with an upward one.
  const float vx = turn.y / (c->inputSensitivity.y * perViewport);
  const float vy = -turn.x / (c->inputSensitivity.x * perViewport);
  return {vx * static_cast<float>(engine::Screen::width()), vy * static_cast<float>(engine::Screen::height())};
}

}  // namespace game

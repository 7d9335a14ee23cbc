/*
 * Works out an aim by geometry before it is made. LineFor places the orbit camera for a hero
 * position and a target, and FirstHit and InView then cast along the Line it returns. Reach and
 * radius are copied at construction, while the camera is held by reference and its config read on
 * each LineFor call, so the camera must outlive this object.
 */
#include "game/autoplay/aim_reach.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/layers.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/camera.hpp"
#include "game/app_core/aim_planner.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/configs/camera_config.hpp"
#include "game/configs/core_config.hpp"
#include "game/level/physics_layers.hpp"

namespace game {

using engine::Vec3;
namespace math = engine::math;

namespace {
// The default layer is not in this mask, so FirstHit passes through walls and InView has to be
// asked separately.
constexpr std::uint32_t AIM_LAYERS =
    engine::LayerMask::Bit(layers::kPlacement) | engine::LayerMask::Bit(layers::kEnemy);
constexpr std::uint32_t WALL_LAYERS = engine::LayerMask::Bit(engine::layers::kDefault);
}  // namespace

AimReach::AimReach(const MCamera& camera, const CoreConfig& core)
    : camera_(camera), reach_(core.hookMaxLength), radius_(core.aimSphereCastRadius) {}

AimReach::Line AimReach::LineFor(const Vec3& hero, const Vec3& target) const {
  Line line;
  const CameraConfig* c = camera_.Config();
  // Without a config the default line goes back, with distance 0 and turnable false.
  if (!c) return line;
  const engine::Vec2 angles = AimPlanner::AnglesToward(camera_, hero, target);
  const engine::Quat look = math::Euler(angles.x, angles.y, 0.f);
  const Vec3 forward = look * math::kForward;
  Vec3 position = hero - forward * c->distance + math::kUp * c->offsetY;
  // The camera's own pull-in: a box the size of its near plane cast from the hero toward where it would
  // stand stops at the first wall.
  const engine::Camera* main = camera_.MainCamera();
  const float near = main ? main->nearClipPlane() : 0.f;
  const Vec3 nearOffset = forward * near;
  // The cast ends at the near plane, not at the camera, so nearOffset is added here and taken off
  // again after a hit.
  const Vec3 cast = position + nearOffset - hero;
  const float castLength = glm::length(cast);
  engine::RaycastHit wall;
  if (castLength > 1e-6f &&
      engine::Physics::BoxCast(hero, camera_.CameraHalfExtends(), cast / castLength, wall, look, castLength, c->ObstructionMask()))
    position = hero + cast / castLength * wall.distance - nearOffset;
  line.camera = position;
  const Vec3 toTarget = target - position;
  line.distance = glm::length(toTarget);
  line.direction = line.distance > 1e-6f ? toTarget / line.distance : forward;
  // Looking down is positive: a direction.y of -0.5 gives 30 degrees. The clamp keeps a rounding
  // error past 1 from becoming NaN.
  const float pitch = std::asin(std::clamp(-line.direction.y, -1.f, 1.f)) * math::kRad2Deg;
  line.turnable = pitch >= c->minVerticalAngle - PITCH_SLACK && pitch <= c->maxVerticalAngle + PITCH_SLACK;
  return line;
}

engine::RaycastHit AimReach::FirstHit(const Line& line) const {
  engine::RaycastHit hit;
  if (!engine::Physics::SphereCast(line.camera, radius_, line.direction, hit, reach_, AIM_LAYERS)) hit = engine::RaycastHit{};
  return hit;
}

bool AimReach::InView(const Line& line) const {
  engine::RaycastHit hit;
  return !engine::Physics::Raycast(line.camera, line.direction, hit, line.distance, WALL_LAYERS);
}

}  // namespace game

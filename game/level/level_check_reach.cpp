// Every perch must be reachable by rope from the hero's start: a chain of shots, each aimed as the player
// aims it and each at a perch in plain sight of the one the hero stands on. A perch nothing reaches is
// scenery the player is invited to aim at and never can.
//
// The aim is cast from the orbit camera behind the hero, not from the hero: the rope reaches a perch
// only when the perch lies within the aim's length of the camera, and is the first perch on that line.
//
// Sight is tested against the level's own solid boxes, not through the physics world: while a level is
// being loaded the previous one is still there until the end of the frame, with colliders in the very
// same places, and a ray would stop on those.
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/layers.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "game/configs/camera_config.hpp"
#include "game/configs/core_config.hpp"
#include "game/level/level_check.hpp"
#include "game/level/physics_layers.hpp"
#include "game/level/vuvovu_vav_placement.hpp"

namespace game {

namespace {

// The rope leaves from about the hero's chest, above where he stands or hangs.
constexpr float kChestAboveStand = 0.6f;

// Walls and perches stop a shot's line; guards and the hero (thin, moving figures) do not.
bool BlocksShots(const engine::SceneObject& o) {
  return o.layer() == engine::layers::kDefault || o.layer() == layers::kPlacement;
}

// Where a segment from `from` to `to` first enters the box, as a fraction of the segment (> 1: never).
float EntersBox(const engine::BoxCollider& box, const engine::Vec3& from, const engine::Vec3& to) {
  const engine::Mat4 toLocal = box.transform().worldToLocalMatrix();
  const engine::Vec3 a = engine::Vec3(toLocal * engine::Vec4(from, 1.f)) - box.center();
  const engine::Vec3 b = engine::Vec3(toLocal * engine::Vec4(to, 1.f)) - box.center();
  const engine::Vec3 half = box.size() * 0.5f, d = b - a;
  float enter = 0.f, leave = 1.f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-7f) {
      if (a[i] < -half[i] || a[i] > half[i]) return 2.f;
      continue;
    }
    float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return 2.f;
  }
  return enter;
}

// The first of `boxes` the line from `from` to `to` enters, and where (a fraction of the line); a line
// that starts inside a box ignores it, as a cast does. Null when the line enters none.
const engine::BoxCollider* FirstBox(const std::vector<engine::BoxCollider*>& boxes, const engine::Vec3& from,
                                    const engine::Vec3& to, float* at = nullptr) {
  float nearest = std::numeric_limits<float>::max();
  const engine::BoxCollider* first = nullptr;
  for (const engine::BoxCollider* box : boxes) {
    const float t = EntersBox(*box, from, to);
    if (t > 1.f || t <= 0.f) continue;
    if (t < nearest) {
      nearest = t;
      first = box;
    }
  }
  if (at) *at = nearest;
  return first;
}

// The first box the line from `from` to the perch meets is the perch's own.
bool InSight(const std::vector<engine::BoxCollider*>& boxes, const engine::Vec3& from, const VuvovuVavPlacement& to) {
  const engine::BoxCollider* first = FirstBox(boxes, from, to.transform().position());
  return first && &first->gameObject() == &to.gameObject();
}

// Where the orbit camera stands while the screen centre is on `target`, the hero standing at `hero`: the
// camera orbits the point cameraOffsetY above him at cameraDistance, so the view that passes through
// the target runs from that point to it (its pitch held within the orbit's limits); the camera is then
// pulled in front of the first wall between the hero and it.
engine::Vec3 CameraAimingAt(const ShotReach& reach, const std::vector<engine::BoxCollider*>& walls,
                            const engine::Vec3& hero, const engine::Vec3& target) {
  const engine::Vec3 pivot = hero + engine::math::kUp * reach.cameraOffsetY;
  const engine::Vec3 view = engine::math::SafeNormalize(target - pivot);
  const float pitch = std::clamp(std::asin(std::clamp(-view.y, -1.f, 1.f)) * engine::math::kRad2Deg, reach.minPitch,
                                 reach.maxPitch);
  const float yaw = std::atan2(view.x, view.z) * engine::math::kRad2Deg;
  const engine::Vec3 look = engine::math::Euler(pitch, yaw, 0.f) * engine::math::kForward;
  const engine::Vec3 camera = pivot - look * reach.cameraDistance;
  float at = 1.f;
  if (FirstBox(walls, hero, camera, &at)) return hero + (camera - hero) * at;
  return camera;
}

// The aim from the camera meets the perch first of all perches, within its length. (The sphere of the
// cast reaches a little further; a line to the perch's middle is the shot a player sets up.)
bool AimReaches(const ShotReach& reach, const std::vector<engine::BoxCollider*>& perchBoxes, const engine::Vec3& camera,
                const VuvovuVavPlacement& to) {
  const engine::Vec3 target = to.transform().position();
  float at = 1.f;
  const engine::BoxCollider* first = FirstBox(perchBoxes, camera, target, &at);
  return first && &first->gameObject() == &to.gameObject() && at * glm::length(target - camera) <= reach.aimLength;
}

std::string Metres(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

}  // namespace

ShotReach ShotReach::Of(const CoreConfig& core, const CameraConfig& camera) {
  ShotReach reach;
  reach.aimLength = core.hookMaxLength;
  reach.cameraDistance = camera.distance;
  reach.cameraOffsetY = camera.offsetY;
  reach.minPitch = camera.minVerticalAngle;
  reach.maxPitch = camera.maxVerticalAngle;
  reach.obstructionMask = camera.ObstructionMask();
  return reach;
}

void LevelCheck::CheckReach(engine::SceneObject& level, const engine::SceneObject* start, const ShotReach& reach,
                            std::vector<std::string>& problems) {
  std::vector<engine::BoxCollider*> boxes, walls, perchBoxes;
  for (engine::BoxCollider* box : level.GetComponentsInChildren<engine::BoxCollider>()) {
    if (box->isTrigger()) continue;
    const engine::SceneObject& o = box->gameObject();
    if (!BlocksShots(o)) continue;
    boxes.push_back(box);
    // The level's own walls, where they pull the camera in (guards and the hero do not stand still).
    if (engine::LayerMask::Bit(o.layer()) & reach.obstructionMask) walls.push_back(box);
    if (o.layer() == layers::kPlacement) perchBoxes.push_back(box);
  }
  const std::vector<VuvovuVavPlacement*> perches = level.GetComponentsInChildren<VuvovuVavPlacement>();
  // The start perch as the cast found it; while the previous level is still there the cast may have found
  // its perch in the same place: the level's own perch nearest to it is the start.
  const VuvovuVavPlacement* first = nullptr;
  if (start) {
    float best = std::numeric_limits<float>::max();
    for (const VuvovuVavPlacement* p : perches) {
      const float d = glm::length(p->transform().position() - start->transform().position());
      if (d < best) {
        best = d;
        first = p;
      }
    }
  }
  std::set<const VuvovuVavPlacement*> reached;
  std::vector<const VuvovuVavPlacement*> open;
  if (first) {
    reached.insert(first);
    open.push_back(first);
  }
  while (!open.empty()) {
    const VuvovuVavPlacement* from = open.back();
    open.pop_back();
    const engine::Vec3 hero = from->GetDefaultVuvovuvavPosition();
    const engine::Vec3 chest = hero + engine::Vec3(0.f, kChestAboveStand, 0.f);
    for (const VuvovuVavPlacement* to : perches) {
      if (reached.count(to)) continue;
      if (!AimReaches(reach, perchBoxes, CameraAimingAt(reach, walls, hero, to->transform().position()), *to)) continue;
      if (!InSight(boxes, chest, *to)) continue;
      reached.insert(to);
      open.push_back(to);
    }
  }
  for (const VuvovuVavPlacement* p : perches)
    if (!reached.count(p))
      Add(problems, p->gameObject(),
          "no rope shot reaches the perch from the start or a perch reached from it (the aim reaches " +
              Metres(reach.aimLength) + " m from the camera, " + Metres(reach.cameraDistance) +
              " m behind the hero; each perch in plain sight)");
}

}  // namespace game

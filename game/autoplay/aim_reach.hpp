#pragma once
// What the hero's aim would meet from a perch, worked out before the hero stands there: where the orbit
// camera stands when the view is turned toward a target (behind and above the hero, pulled in front of
// walls as the camera pulls itself), the line from there to the target, what the screen-centre aim
// (a sphere cast of the aim's radius and the rope's reach, on perches and guards) meets first along it,
// and whether a wall hides the target from the camera. The bot plans its hops and shots with it; the
// real aim decides in the end.

#include <cstdint>

#include "engine/core/math.hpp"
#include "engine/physics/raycast_hit.hpp"

namespace game {

class MCamera;
class CoreConfig;

class AimReach {
 public:
  // How far (degrees) the orbit's pitch limits may leave the view from the target: the aim assist's
  // turn covers the rest once the aim has swept over it.
  static constexpr float PITCH_SLACK = 6.f;

  struct Line {
    engine::Vec3 camera{0.f};
    // Unit direction from the camera to the target, and the distance.
    engine::Vec3 direction{0.f, 0.f, 1.f};
    float distance = 0.f;
    // The orbit can turn the view onto the target (its pitch within the limits, give or take the slack).
    bool turnable = false;
  };

  AimReach(const MCamera& camera, const CoreConfig& core);

  // The line of an aim at `target` by the hero standing at `hero` (the camera orbits his position).
  Line LineFor(const engine::Vec3& hero, const engine::Vec3& target) const;
  // What the aim along `line` meets first within the rope's reach; a hit without a collider when nothing.
  engine::RaycastHit FirstHit(const Line& line) const;
  // Nothing of the level's geometry between the camera and the target.
  bool InView(const Line& line) const;
  float reach() const { return reach_; }

 private:
  const MCamera& camera_;
  float reach_ = 0.f;
  float radius_ = 0.f;
};

}  // namespace game

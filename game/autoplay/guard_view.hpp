#pragma once
// What the autoplay bot reads of one guard, as a player who has watched the level reads it: where it
// stands and which way it faces, what its kind sees and hears (its config: cone, range, heights,
// hearing radius, what a player learns by playing), whether the "!" over its head shows, and where it
// is walking: the point it heads for now, then the round of its route, as a player learns it by
// watching one lap.
//
// A view is taken at one moment (the bot's decision) and predicts from there; it holds the guard by a
// checked handle and reads it again only through `enemy()`.

#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"

namespace game {

class CEnemy;

// Where a guard is and which way it looks at one moment: its root (what hearing measures from and what
// others' eyes look at), its eye, and the horizontal direction it faces.
struct GuardPose {
  engine::Vec3 root{0.f};
  engine::Vec3 eye{0.f};
  engine::Vec3 facing{0.f, 0.f, 1.f};
};

class GuardView {
 public:
  // Waypoints of the way ahead that a prediction follows (the point it heads for and the next ones).
  static constexpr int WAY_POINTS = 4;
  // Slower than this (m/s) a guard counts as standing.
  static constexpr float STANDING_SPEED = 0.15f;

  explicit GuardView(CEnemy& enemy);

  CEnemy* enemy() const { return enemy_.Get(); }
  const std::string& name() const { return name_; }
  bool alive() const { return alive_; }
  // The "!" over its head shows: it heard a comrade fall (it comes running) or saw one (it fires).
  bool alerted() const { return alerted_; }
  // It walks: on a route, or still on its way to where an alarm sent it.
  bool walking() const { return walking_; }
  bool patrols() const { return patrols_; }
  const GuardPose& pose() const { return pose_; }
  // How it moves now (m/s, horizontal; zero when standing or dead).
  const engine::Vec3& velocity() const { return velocity_; }
  // What the hero's aim locks onto (its head), as of the view.
  const engine::Vec3& aimPoint() const { return aimPoint_; }

  // The pose it most likely has `seconds` from now: walking on along its way at its pace, facing where
  // it walks; a standing guard keeps its pose.
  GuardPose LikelyPoseIn(float seconds) const;
  // Every pose it may have then, for a cautious judgement: walking on, or having walked only part of
  // the way (a detour, a slower start), or having stopped at a waypoint and turned to the next one, or
  // standing where it is, facing on or turned toward where it heads. Appends to `out`.
  void PosesIn(float seconds, std::vector<GuardPose>& out) const;

 private:
  // The pose after walking `metres` along the way.
  GuardPose Along(float metres) const;

  engine::Ref<CEnemy> enemy_;
  std::string name_;
  bool alive_ = false;
  bool alerted_ = false;
  bool walking_ = false;
  bool patrols_ = false;
  GuardPose pose_;
  engine::Vec3 eyeOffset_{0.f};
  engine::Vec3 aimPoint_{0.f};
  float pace_ = 0.f;
  engine::Vec3 velocity_{0.f};
  // The way ahead from its root: where it heads now, then its route's next points.
  std::vector<engine::Vec3> way_;
};

}  // namespace game

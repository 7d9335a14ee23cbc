#pragma once
// What the game needs of the content it plays, checked on instances: the hero template (its components,
// the references they hold, a rig whose bone bodies are jointed so that death collapses it), a level
// (one hero, a perch under the hero's start, perches that are tagged, layered and drawn, every perch or
// enemy collider drawn by a renderer the aim can outline, every perch reachable by rope from the start,
// and guards that can perceive, die, shoot and walk their route) and the camera manager of a scene.
//
// Each problem is one line naming the object by its path from the instance's root and saying what is
// missing; `where` (the template's content path) is prepended by the caller's report. MWorld refuses a
// level with problems; `corvane-content check` reports the same lines for every shipped template.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class CameraConfig;
class CoreConfig;
class MCamera;

// How far the player's rope reaches. The shot goes where the screen-centre aim meets a perch: a cast
// of `aimLength` from the orbit camera, which stands `cameraDistance` behind the point `cameraOffsetY`
// above the hero along the view (its pitch within the orbit's limits), pulled in front of the walls in
// `obstructionMask`. So a perch level with the hero is reached up to about aimLength - cameraDistance.
struct ShotReach {
  float aimLength = 0.f;
  float cameraDistance = 0.f;
  float cameraOffsetY = 0.f;
  float minPitch = -90.f;
  float maxPitch = 90.f;
  std::uint32_t obstructionMask = 0;

  // The numbers play aims with: the rope's CoreConfig.hookMaxLength and the camera's CameraConfig.
  static ShotReach Of(const CoreConfig& core, const CameraConfig& camera);
};

class LevelCheck {
 public:
  // The hero's own invariants; `hero` is the root carrying CPlayer.
  static void CheckHero(engine::SceneObject& hero, std::vector<std::string>& problems);
  // A level instance in a live scene (the start perch is found by a physics cast). Every perch must be
  // reached from the start by shots within `reach`. Guards and their patrol routes are checked on the
  // level's navigation mesh, which this builds (and so makes current) when the level has guards.
  static std::vector<std::string> CheckLevel(engine::SceneObject& level, const ShotReach& reach);
  // A guard's own invariants; `enemy` is the object carrying CEnemy.
  static void CheckEnemy(engine::SceneObject& enemy, std::vector<std::string>& problems);
  // A guard stands on the current navigation mesh, and a patrolling guard's route has points, each on it.
  static void CheckPatrol(engine::SceneObject& enemy, bool haveMesh, std::vector<std::string>& problems);
  // Perches the rope cannot reach from the start perch (`start` null: none is reached).
  static void CheckReach(engine::SceneObject& level, const engine::SceneObject* start, const ShotReach& reach,
                         std::vector<std::string>& problems);
  // The camera manager's editor references.
  static void CheckCamera(const MCamera& camera, std::vector<std::string>& problems);

  // "Yard/Perches/TowerTop"
  static std::string PathOf(const engine::SceneObject& object);
  // One problem line: the object's path, then what is wrong with it.
  static void Add(std::vector<std::string>& problems, const engine::SceneObject& object, const std::string& what);
};

}  // namespace game

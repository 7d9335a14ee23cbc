#pragma once
// What the game needs of the content it plays, checked on instances: the hero template (its components,
// the references they hold, a rig whose bone bodies are jointed so that death collapses it), a level
// (one hero, a perch under the hero's start, perches that are tagged, layered and drawn, every perch or
// enemy collider drawn by a renderer the aim can outline) and the camera manager of a scene.
//
// Each problem is one line naming the object by its path from the instance's root and saying what is
// missing; `where` (the template's content path) is prepended by the caller's report. MWorld refuses a
// level with problems; `corvane-content check` reports the same lines for every shipped template.

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace game {

class MCamera;

class LevelCheck {
 public:
  // The hero's own invariants; `hero` is the root carrying CPlayer.
  static void CheckHero(engine::SceneObject& hero, std::vector<std::string>& problems);
  // A level instance in a live scene (the start perch is found by a physics cast).
  static std::vector<std::string> CheckLevel(engine::SceneObject& level);
  // The camera manager's editor references.
  static void CheckCamera(const MCamera& camera, std::vector<std::string>& problems);

  // "Yard/Perches/TowerTop"
  static std::string PathOf(const engine::SceneObject& object);
};

}  // namespace game

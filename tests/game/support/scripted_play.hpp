#pragma once
// A scripted round: the real game, headless on the simulated clock, played from its main menu through
// pointer events only, as a finger plays it. The play button is tapped; every move of the script is a
// drag that aims (game::AimDrag: up or down clear of other targets, round, onto the target, the aim
// assist finishing it) and a release that fires the rope, then the wait for the jump or the grab to end.
//
// The script is the order a player would choose: perches to jump to, guards to grab, and waits (a time,
// or until something the player can see, such as a patroller's back being turned). What it proves is
// what the round reports: won or lost, and every shot a gun fired at the hero.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/reactive/subscription_bag.hpp"

namespace engine {
class SceneObject;
}

namespace game {
class CEnemy;
class CPlayerControl;
class GameApp;
class VuvovuVavPlacement;
}  // namespace game

namespace gametest {

struct PlayStep {
  enum class Kind { Jump, Grab, Wait, WaitUntil };
  Kind kind = Kind::Wait;
  // The perch (Jump) or guard (Grab) by object name; what is awaited (WaitUntil).
  std::string target;
  // Wait: seconds of play; WaitUntil: the most it waits before the script fails.
  double seconds = 0.0;
  std::function<bool()> until;
};

PlayStep JumpTo(std::string perch);
PlayStep Grab(std::string enemy);
PlayStep Wait(double seconds);
PlayStep WaitUntil(std::string what, std::function<bool()> done, double atMostSeconds);

// What a played script did. `failure` names the step that could not be played, and why.
struct PlayReport {
  std::string failure;
  // Round outcomes announced (MGame.OnRoundFinished), in order.
  std::vector<bool> outcomes;
  // Shoot requests of every gun of the level (each is a bullet at the hero).
  int shots = 0;
  // Deaths that some living guard saw (it opens fire) or heard (it comes running), by victim name.
  std::vector<std::string> seenDeaths, heardDeaths;
  // One line per step: what was played and when (game seconds).
  std::vector<std::string> steps;

  int wins() const;
  std::string Describe() const;
};

class ScriptedPlay {
 public:
  // Seconds a jump or a grab may take, from the release to the hero's input being free again.
  static constexpr double MOVE_TIMEOUT = 5.0;
  // Frames the finger holds still on the target before it lets go.
  static constexpr int HOLD_FRAMES = 6;

  explicit ScriptedPlay(game::GameApp& app);
  ~ScriptedPlay();
  ScriptedPlay(const ScriptedPlay&) = delete;
  ScriptedPlay& operator=(const ScriptedPlay&) = delete;

  // From the main menu: builds the level of progress `index` behind it, taps play and waits until the
  // hero stands on his start perch with his input free. Empty on success, else why not.
  std::string StartLevel(int index);
  // Taps the main window's play button, or the round-end window's continue button, as a finger does.
  // Empty on success, else why not (no such button showing within a few seconds).
  std::string TapPlay();
  std::string TapContinue();

  // Plays the steps in order, stopping at the first that cannot be played, then lets the round run
  // `settle` more seconds (the victory pause, bullets in flight).
  PlayReport Play(const std::vector<PlayStep>& steps, double settle = 4.0);

  // Objects of the current level, by name (null when there is none).
  engine::SceneObject* Find(const std::string& name) const;
  game::CEnemy* Enemy(const std::string& name) const;
  game::VuvovuVavPlacement* Perch(const std::string& name) const;
  game::CPlayerControl* Control() const;

  // Predicates for WaitUntil, as a player reads the level: no living guard has `enemy` in its sight
  // now (its vision cone and line of sight); `enemy` is within `radius` of the object `place`.
  std::function<bool()> Unseen(const std::string& enemy) const;
  std::function<bool()> Near(const std::string& enemy, const std::string& place, float radius) const;

  void Frames(int n);
  // Runs frames until `done` holds or `seconds` pass; whether it held.
  bool RunUntil(const std::function<bool()>& done, double seconds);

 private:
  // Where the drag's first leg takes the view before it turns round: up over the level, or down at the
  // hero's feet (for a guard on the ground with perches above its line).
  enum class Sweep { Above, Below };

  std::string JumpStep(const std::string& perch);
  std::string GrabStep(const std::string& enemy);
  // One drag onto `target`, held and released; `onTarget` tells whether the aim's hit is the target.
  std::string AimAndRelease(const engine::Vec3& target, Sweep first,
                            const std::function<bool(const engine::SceneObject*)>& onTarget, const std::string& name);
  std::string AimedAt() const;
  void Watch(PlayReport& report);
  void PointerDown(engine::Vec2 at);
  void PointerMove(engine::Vec2 to);
  void PointerUp();

  game::GameApp& app_;
  engine::Vec2 pointer_{0.f};
  engine::SubscriptionBag watching_;
};

}  // namespace gametest

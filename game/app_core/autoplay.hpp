#pragma once
// A bot that plays through the same pointer events a player makes (engine::Input, like the window's
// mouse and touches): it taps whichever of the game's buttons is showing — play in the main window,
// continue in the round-end window — after a human-like pause, and during a round it aims at a perch
// the hero can reach and fires the rope at it: a drag up over the level, round to the perch's side and
// down onto it (the aim assist takes over near it), a short hold, the release. It counts what it did.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "game/app_core/aim_drag.hpp"

namespace engine {
class Behaviour;
}

namespace game {

class CPlayerControl;
class VuvovuVavPlacement;

class Autoplay {
 public:
  // Seconds a button must be showing before the bot taps it (a player reads the screen first).
  static constexpr double REACTION_TIME = 0.8;
  // Seconds the bot looks around on its perch before it aims at the next one.
  static constexpr double AIM_PAUSE = 1.0;
  // Frames of holding still on the target before the release.
  static constexpr int HOLD_FRAMES = 12;

  explicit Autoplay(engine::Engine& engine);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  int taps() const { return taps_; }
  int roundsStarted() const { return roundsStarted_; }
  int shots() const { return shots_; }
  int jumps() const { return jumps_; }
  std::string Summary() const;

 private:
  void Tick();
  void Tap(engine::Behaviour& button);
  // Plays the hero's turn; false when there is no round to play.
  bool PlayRound();
  // Chooses the next perch and starts the drag toward it; false when there is none to jump to.
  bool StartAim(CPlayerControl& control);
  // Pushes the next pointer event of the drag under way.
  void StepDrag(CPlayerControl& control);

  engine::Engine& engine_;
  engine::Engine::HookId hook_ = 0;
  const engine::Behaviour* seen_ = nullptr;
  double seenSince_ = 0.0;
  int taps_ = 0;
  int roundsStarted_ = 0;
  int shots_ = 0;
  int jumps_ = 0;

  // The drag under way (none between shots), and where the pointer is.
  std::optional<AimDrag> drag_;
  bool dragging_ = false;
  double readySince_ = -1.0;
  int holdFrames_ = 0;
  engine::Vec2 pointer_{0.f};
  const VuvovuVavPlacement* aimedPerch_ = nullptr;
  const VuvovuVavPlacement* lastPerch_ = nullptr;
};

}  // namespace game

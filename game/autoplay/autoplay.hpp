#pragma once
// A bot that plays the game through the same pointer events a player makes (engine::Input, like the
// window's mouse and touches). On the menus it taps whichever of the game's buttons shows (play in the
// main window, continue in the round-end window) after a human-like pause, and reads the round-end
// window (won or lost, which level). In a round it reads the level as a player does (the guards'
// places, cones, hearing and walks; the perches; what lies under the aim) and plays the move its
// RoundPlanner chooses: a drag that aims at a perch or a guard and the release that fires the rope,
// then the wait for the jump or the grab to end.
//
// It plays for stealth, or, told to blunder, takes a grab some guard would see (the defeat path) in the
// first round that offers one, and plays for stealth again once a round is lost.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"
#include "game/autoplay/aim_gesture.hpp"
#include "game/autoplay/round_planner.hpp"

namespace engine {
class Behaviour;
}

namespace game {

class CPlayerControl;

struct AutoplayOptions {
  Intent intent = Intent::Stealth;
  // Ask the engine to stop once this many rounds are won (0: never).
  int stopAfterWins = 0;
};

class Autoplay {
 public:
  // Seconds a button must be showing before the bot taps it (a player reads the screen first).
  static constexpr double REACTION_TIME = 0.8;
  // Seconds the bot looks around after its input is free again, before the next move.
  static constexpr double AIM_PAUSE = 0.3;
  // Seconds ahead a walking guard is aimed at (about what a sweep's closing takes).
  static constexpr float SWEEP_LEAD = 0.3f;
  // Seconds between two looks at the level while waiting.
  static constexpr double LOOK_INTERVAL = 0.2;

  // One round as the round-end window reported it.
  struct Round {
    // The level number the window showed (from 1).
    int level = 0;
    bool victory = false;
    // Game seconds from the tap on play to the round-end window.
    double seconds = 0.0;
  };

  explicit Autoplay(engine::Engine& engine, AutoplayOptions options = {});
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  int taps() const { return taps_; }
  int roundsStarted() const { return roundsStarted_; }
  int shots() const { return shots_; }
  int jumps() const { return jumps_; }
  int grabs() const { return grabs_; }
  const std::vector<Round>& rounds() const { return rounds_; }
  int wins() const;
  // Changes what the bot plays for from the next move on (a blunder lasts until a round is lost).
  void SetIntent(Intent intent) { options_.intent = intent; }
  // "Autoplay: won 3 of 5 rounds (levels 1, 2, 3; lost on 4 x2), 5 started, 20 shots, 14 jumps, 6 grabs,
  // 95.2 s of play."
  std::string Summary() const;

 private:
  void Tick();
  void Tap(engine::Behaviour& button);
  // Reads the round-end window once per showing.
  void ReadRoundEnd();
  // Plays the hero's turn; false when there is no round to play.
  bool PlayRound();
  void StartMove(const BotMove& move);
  // Counts what the move just ended did (`control` null: the round ended with it).
  void MoveEnded(const CPlayerControl* control);

  engine::Engine& engine_;
  AutoplayOptions options_;
  engine::Engine::HookId hook_ = 0;
  const engine::Behaviour* seen_ = nullptr;
  double seenSince_ = 0.0;
  bool roundEndRead_ = false;
  double roundStartedAt_ = 0.0;
  int taps_ = 0;
  int roundsStarted_ = 0;
  int shots_ = 0;
  int jumps_ = 0;
  int grabs_ = 0;
  std::vector<Round> rounds_;

  std::unique_ptr<RoundPlanner> planner_;
  std::optional<AimGesture> gesture_;
  BotMove move_;
  bool moving_ = false;
  bool inRound_ = false;
  double readySince_ = -1.0;
  double lookedAt_ = -1.0;
  double lastGrabAt_ = 0.0;
  // When the engine is to be asked to stop (the wins asked for are in); negative: not yet.
  double stopAt_ = -1.0;
  std::string lastReason_;
};

}  // namespace game

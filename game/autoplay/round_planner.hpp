#pragma once
// The autoplay bot's judgement between two moves, as a player reads a level: which perches the rope
// reaches from where (the screen-centre aim meets the perch first), which guards the hero can grab from
// which perch, and who would learn of each death (the guards' cones, ranges and hearing, their walks).
//
// The choice, in order: a grab from the perch the hero stands on that no living guard would see
// (unheard before heard); else a jump toward the nearest perch from which there is one (fewest jumps);
// else a wait, for walkers to turn their backs. Never a grab some guard would see, unless the intent is
// to blunder (the defeat path), which takes the first such grab the level offers.
//
// Everything is read from the scene as it shows; nothing is changed.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "game/autoplay/aim_reach.hpp"
#include "game/autoplay/kill_exposure.hpp"

namespace game {

class CEnemy;
class CPlayerControl;
class LevelData;
class VuvovuVavPlacement;

// What the bot plays for: stealth, or a deliberate unsafe grab (a death in a watcher's sight).
enum class Intent { Stealth, Blunder };

struct BotMove {
  enum class Kind { Wait, Jump, Grab };
  Kind kind = Kind::Wait;
  engine::Ref<VuvovuVavPlacement> perch;
  engine::Ref<CEnemy> guard;
  // Where the finger aims (the perch, the guard's chest or head).
  engine::Vec3 aimPoint{0.f};
  // Why, in a player's words ("grab Sentry: unseen, unheard").
  std::string reason;
};

class RoundPlanner {
 public:
  // Seconds from a decision to the rope's release (the aiming drag and the hold).
  static constexpr float AIM_SECONDS = 1.0f;
  // Seconds a jump takes, from the release to the hero's input being free.
  static constexpr float JUMP_SECONDS = 1.8f;
  // Jumps a plan looks ahead.
  static constexpr int MAX_JUMPS = 5;
  // After this long without a safe grab, a judgement on the guards' likely poses is enough.
  static constexpr double RELAX_AFTER = 12.0;

  RoundPlanner(const MCamera& camera, const CoreConfig& core);

  // The next move for the hero of `control` in `level`; `waited` is how long the bot has been waiting
  // for a safe grab.
  BotMove Next(LevelData& level, const CPlayerControl& control, Intent intent, double waited);

 private:
  struct Shot {
    std::size_t guard = 0;
    engine::Vec3 aimPoint{0.f};
    float distance = 0.f;
  };
  // The guards `from` can grab: the aim at the chest or the head meets that guard first.
  std::vector<Shot> ShotsFrom(const engine::Vec3& from, const std::vector<GuardView>& guards) const;
  // Perches the rope reaches from `from` (the one stood on excluded).
  std::vector<std::size_t> JumpsFrom(const engine::Vec3& from, const VuvovuVavPlacement* standingOn) const;
  void LearnPerches(LevelData& level);

  AimReach reach_;
  float ropeSpeed_ = 1.f;
  // The perches of the level learnt last, with the jumps from each standing point.
  engine::Ref<LevelData> learnt_;
  std::vector<engine::Ref<VuvovuVavPlacement>> perches_;
  std::vector<std::vector<std::size_t>> jumps_;
};

}  // namespace game

#pragma once
// A soak: the bot plays a number of rounds in one process while this watches for leaks. At each tap
// on play (the level built, nothing played yet) it notes the level, the resident memory and the scene
// objects and components in existence; at each round end it logs the round ("Soak: round 12 on
// 'Yard' won, 183420 KB resident, 1412 scene objects, 5230 components") and, after the last one, asks
// the engine to stop. Every few rounds it tells the bot to blunder, so that losses are played too.

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "game/autoplay/soak_judge.hpp"

namespace game {

class Autoplay;

struct SoakOptions {
  int rounds = 0;
  // Every this many rounds the bot blunders, which loses that round or a later one (0: never).
  int loseEvery = 0;
  int warmUpRounds = 100;
  double maxRssGrowthKbPerRound = 2.0;
  // Every level the content ships must be played (a short run may play fewer).
  bool everyLevel = true;
};

class Soak {
 public:
  Soak(engine::Engine& engine, Autoplay& bot, SoakOptions options);
  ~Soak();
  Soak(const Soak&) = delete;
  Soak& operator=(const Soak&) = delete;

  // The rounds that ended so far.
  const std::vector<SoakRound>& rounds() const { return rounds_; }
  bool done() const { return static_cast<int>(rounds_.size()) >= options_.rounds; }
  SoakVerdict Verdict() const;
  // "Soak: 1000 rounds, 871 won, 129 lost, 12 of 12 levels; resident KB at rounds 1/100/500/1000:
  // ...; growth after round 100: 0.12 KB a round; scene objects at round starts: 1290..1523"
  std::string Summary() const;

  // Resident memory of this process in KB (from /proc/self/statm), or 0 when it cannot be read.
  static long ResidentKb();

 private:
  void Tick();
  SoakLimits Limits() const;

  engine::Engine& engine_;
  Autoplay& bot_;
  SoakOptions options_;
  engine::Engine::HookId hook_ = 0;
  int started_ = 0;
  SoakRound next_;
  std::vector<SoakRound> rounds_;
  int levels_ = 0;
};

}  // namespace game

#pragma once
// The verdict on a long bot run (a soak): what each round looked like when it started, judged for
// leaks. After a warm-up (what is made on first need, caches and the allocator's reserves), every round
// of a level must start with as many scene objects and components in use (not held by a pool) as its
// other rounds: a level is built afresh from its template each time, so a difference is something the
// rounds between left behind (or took away). And resident memory must stay flat.

#include <string>
#include <vector>

namespace game {

struct SoakRound {
  // From 1, in order of play.
  int number = 0;
  // The name of the level's root object (the template's), at the tap on play.
  std::string level;
  bool victory = false;
  // At the tap on play.
  long rssKb = 0;
  // In existence, and of those, held by object pools: parked for reuse or spawned and still out (a pool
  // grows to the most its template was ever out at once, and keeps them).
  int objects = 0;
  int components = 0;
  int pooledObjects = 0;
  int pooledComponents = 0;
};

struct SoakLimits {
  int roundsAsked = 0;
  // Levels the content ships: each must be played at least once.
  int levels = 0;
  // Rounds played before memory and counts are judged.
  int warmUpRounds = 100;
  // The least-squares slope of resident memory over the rounds after the warm-up.
  double maxRssGrowthKbPerRound = 2.0;
  // Losses are asked for: at least one round must be lost (and one won).
  bool expectLosses = false;
};

struct SoakVerdict {
  bool passed = false;
  // Why it failed (empty when it passed).
  std::string reason;
  // The fitted growth of resident memory after the warm-up (KB per round), 0 when too few rounds.
  double rssGrowthKbPerRound = 0.0;
};

// The first round judged: the one after the warm-up, or, in a run shorter than two warm-ups, the first
// of its second half.
int SoakJudgedFrom(const SoakLimits& limits);

SoakVerdict JudgeSoak(const std::vector<SoakRound>& rounds, const SoakLimits& limits);

}  // namespace game

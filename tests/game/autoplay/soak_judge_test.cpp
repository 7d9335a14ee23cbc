// The soak's verdict on made-up runs: a clean run passes; each kind of leak or shortfall fails with a
// line that names what went wrong.
#include "game/autoplay/soak_judge.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace game {
namespace {

// 40 rounds over levels A, B, C in turn, every fifth lost; memory wobbling by a few KB, flat on average.
std::vector<SoakRound> CleanRun() {
  std::vector<SoakRound> out;
  const char* names[] = {"A", "B", "C"};
  for (int n = 1; n <= 40; ++n) {
    SoakRound r;
    r.number = n;
    r.level = names[n % 3];
    r.victory = n % 5 != 0;
    r.rssKb = 200000 + (n % 2 == 0 ? 6 : -6);
    r.objects = 100 + 10 * (n % 3);
    r.components = 400 + 10 * (n % 3);
    out.push_back(r);
  }
  return out;
}

SoakLimits Limits() {
  SoakLimits l;
  l.roundsAsked = 40;
  l.levels = 3;
  l.warmUpRounds = 10;
  l.maxRssGrowthKbPerRound = 2.0;
  l.expectLosses = true;
  return l;
}

TEST(SoakJudge, ACleanRunPasses) {
  const SoakVerdict v = JudgeSoak(CleanRun(), Limits());
  EXPECT_TRUE(v.passed) << v.reason;
  EXPECT_NEAR(v.rssGrowthKbPerRound, 0.0, 0.1);
}

TEST(SoakJudge, MemoryAndCountsAreJudgedAfterTheWarmUpOrOnTheSecondHalfOfAShortRun) {
  SoakLimits l = Limits();
  EXPECT_EQ(SoakJudgedFrom(l), 11);
  l.roundsAsked = 15;
  EXPECT_EQ(SoakJudgedFrom(l), 8);
  // Growth inside the warm-up (caches filling, a window made at the first defeat) does not count.
  std::vector<SoakRound> run = CleanRun();
  for (SoakRound& r : run) {
    if (r.number <= 10) r.rssKb -= 1000 * (11 - r.number);
    if (r.number <= 7) r.objects -= 6, r.components -= 21;
  }
  const SoakVerdict v = JudgeSoak(run, Limits());
  EXPECT_TRUE(v.passed) << v.reason;
}

TEST(SoakJudge, ObjectsParkedInAPoolAreNotInUse) {
  // A pool that grows to six bullets at round 17 and to eight at round 25, and keeps them.
  std::vector<SoakRound> run = CleanRun();
  for (SoakRound& r : run) {
    r.pooledObjects = r.number < 17 ? 0 : r.number < 25 ? 6 : 8;
    r.pooledComponents = 3 * r.pooledObjects;
    r.objects += r.pooledObjects;
    r.components += r.pooledComponents;
  }
  EXPECT_TRUE(JudgeSoak(run, Limits()).passed);
  // One of them taken out and never given back is in use.
  for (SoakRound& r : run)
    if (r.number >= 30) --r.pooledObjects, r.pooledComponents -= 3;
  const SoakVerdict v = JudgeSoak(run, Limits());
  EXPECT_FALSE(v.passed);
  EXPECT_EQ(v.reason, "round 30 on A started with 101 scene objects and 403 components in use; round 12 on it with "
                      "100 and 400");
}

struct Fault {
  const char* name;
  std::function<void(std::vector<SoakRound>&, SoakLimits&)> make;
  const char* reason;
};

TEST(SoakJudge, EachFaultFailsWithItsReason) {
  const std::vector<Fault> faults = {
      {"a round short", [](auto& run, auto&) { run.pop_back(); }, "only 39 of 40 rounds were played"},
      {"a level never played",
       [](auto& run, auto&) {
         for (SoakRound& r : run)
           if (r.level == "C") r.level = "A", r.objects = 100, r.components = 400;
       },
       "only 2 of 3 levels were played"},
      {"no loss", [](auto& run, auto&) { for (SoakRound& r : run) r.victory = true; }, "no round was lost"},
      {"no win", [](auto& run, auto&) { for (SoakRound& r : run) r.victory = false; }, "no round was won"},
      {"an object left behind on one level",
       [](auto& run, auto&) {
         for (SoakRound& r : run)
           if (r.level == "B" && r.number > 30) ++r.objects;
       },
       "round 31 on B started with 111 scene objects and 410 components in use; round 13 on it with 110 and 410"},
      {"a component left behind",
       [](auto& run, auto&) { ++run[36].components; },
       "round 37 on B started with 110 scene objects and 411 components in use; round 13 on it with 110 and 410"},
      {"memory growing 3 KB a round",
       [](auto& run, auto&) { for (SoakRound& r : run) r.rssKb += 3 * r.number; },
       "resident memory grew 3.04 KB a round from round 11 on (at most 2.00)"},
      {"memory not read", [](auto& run, auto&) { run[4].rssKb = 0; },
       "resident memory could not be read (/proc/self/statm) at round 5"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    std::vector<SoakRound> run = CleanRun();
    SoakLimits limits = Limits();
    f.make(run, limits);
    const SoakVerdict v = JudgeSoak(run, limits);
    EXPECT_FALSE(v.passed);
    EXPECT_EQ(v.reason, f.reason);
  }
}

TEST(SoakJudge, WithoutLossesAskedForAnAllWonRunPasses) {
  std::vector<SoakRound> run = CleanRun();
  for (SoakRound& r : run) r.victory = true;
  SoakLimits limits = Limits();
  limits.expectLosses = false;
  EXPECT_TRUE(JudgeSoak(run, limits).passed);
}

}  // namespace
}  // namespace game

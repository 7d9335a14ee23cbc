// The six hardest levels can each be won by stealth: the grab order a careful player would find,
// played on the real game through pointer events from its main menu, wins the round once, no gun
// fires, and no living guard sees or hears a death the order keeps from it. Where a guard waits on a
// patroller, the script waits as a player would: until the patroller has walked to where its back is
// turned or it is out of earshot.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/core/log.hpp"
#include "game/configs/levels_config.hpp"
#include "tests/game/support/scripted_game_test.hpp"
#include "tests/game/support/scripted_play.hpp"

namespace gametest {
namespace {

class HardLevelWin : public ScriptedGameTest {
 protected:
  // The progress value that builds the level at `path`: its place in the shipped list, or -1.
  static int ProgressOf(const std::string& path) {
    engine::AssetDatabase assets;
    const auto levels = assets.Load<game::LevelsConfig>("configs/levels.asset.json");
    if (!levels) return -1;
    for (size_t i = 0; i < levels->Levels.size(); ++i)
      if (levels->Levels[i] && levels->Levels[i]->contentPath() == path) return static_cast<int>(i);
    return -1;
  }

  // Plays `steps` on the level at `path`; `heard` names the deaths the order lets a guard hear (a lure).
  void ExpectStealthWin(const std::string& path, const std::vector<PlayStep>& steps,
                        const std::vector<std::string>& heard = {}) {
    const int index = ProgressOf(path);
    ASSERT_GE(index, 6) << path << " is one of the last six levels of the list";
    ASSERT_EQ(play_->StartLevel(index), "");
    const PlayReport report = play_->Play(steps);
    SCOPED_TRACE(report.Describe());
    EXPECT_EQ(report.failure, "");
    EXPECT_EQ(report.outcomes, std::vector<bool>{true}) << "won, once";
    EXPECT_EQ(report.shots, 0) << "no gun fired at the hero";
    EXPECT_EQ(report.seenDeaths, std::vector<std::string>{}) << "no death in a living guard's sight";
    EXPECT_EQ(report.heardDeaths, heard) << "no death within a living guard's hearing but the lures";
    EXPECT_TRUE(log_.Lines(engine::LogLevel::Error).empty()) << log_.Lines(engine::LogLevel::Error).front();
  }

  // Until `enemy` stands within a metre of the waypoint `point` (a patroller at the end of its beat).
  PlayStep UntilAt(const std::string& enemy, const std::string& point, double atMost = 30.0) {
    return WaitUntil(enemy + " at " + point, play_->Near(enemy, point, 1.0f), atMost);
  }

  // Until `enemy` is at least `radius` from `other` (out of its hearing, or it out of ours).
  PlayStep UntilFar(const std::string& enemy, const std::string& other, float radius, double atMost = 40.0) {
    auto near = play_->Near(enemy, other, radius);
    return WaitUntil(enemy + " " + std::to_string(radius) + " m from " + other, [near] { return !near(); }, atMost);
  }

};

// Two courts split by a wall: the sentries watch each other only through the gate, and a walker crosses
// it. The one nobody watches goes first, each guard after it once its watcher hangs from a perch, each
// while the walker is at the far end of its beat.
TEST_F(HardLevelWin, Gatehouse) {
  ExpectStealthWin("levels/gatehouse.prefab.json",
                   {JumpTo("PerchGate"), JumpTo("PerchDividerEast"), UntilAt("Walker", "Walker_2"),
                    UntilFar("Walker", "FarSentry", 13.f), Grab("FarSentry"), UntilFar("Walker", "DoorGuard", 13.f),
                    Grab("DoorGuard"), JumpTo("PerchNearPost"), UntilAt("Walker", "Walker_3"), Grab("NearSentry"),
                    JumpTo("PerchGate"), UntilAt("Walker", "Walker_1"), Grab("Walker")});
}

// Cells off a corridor: walls block sight but doorways line up, so sentries watch each other across the
// corridor, and the orderly who walks it hears every room. The orderly goes first, where no doorway shows
// it; then each sentry before the one it watches.
TEST_F(HardLevelWin, Cellblock) {
  ExpectStealthWin("levels/cellblock.prefab.json",
                   {JumpTo("PerchSouthWest"), JumpTo("PerchSouthEast"), UntilAt("Orderly", "Orderly_2"), Grab("Orderly"),
                    Grab("SentrySouth"), JumpTo("PerchSouthWest"), Grab("SentrySouthWest"), JumpTo("PerchNorthWest"),
                    Grab("SentryNorthWest"), JumpTo("PerchNorthEast"), Grab("SentryNorth"), Grab("SentryNorthEast"),
                    JumpTo("PerchSouthEast"), Grab("SentrySouthEast")});
}

// Three towers above a yard: a guard up high does not see the ground below, and the ground does not see
// up to him, so the towers and the yard are two watches, joined only by what the yardman hears. He goes
// first, at the far corner of his round; then each tower guard before the one it watches, and the gate
// guard before the guard on the crate.
TEST_F(HardLevelWin, Watchtowers) {
  ExpectStealthWin("levels/watchtowers.prefab.json",
                   {JumpTo("PerchWest"), UntilAt("Yardman", "Yardman_1"), Grab("Yardman"), Grab("TowerWestGuard"),
                    JumpTo("PerchNorthWest"), JumpTo("PerchNorth"), Grab("TowerEastGuard"), Grab("GateGuard"),
                    Grab("CrateGuard"), JumpTo("PerchNorthEast"), JumpTo("PerchEast"), Grab("TowerSouthGuard")});
}

// A hall of pillars whose lanes carry sight: eight sentries each watch the next along a lane, one chain
// from the south-west corner to the north, and a runner in the middle lane hears the inner four. The
// runner goes at the far end of his lane, then the chain from the one guard nobody watches.
TEST_F(HardLevelWin, Crossfire) {
  ExpectStealthWin("levels/crossfire.prefab.json",
                   {JumpTo("PerchWestSouth"), UntilAt("Runner", "Runner_2", 45.0), Wait(1.0), Grab("Runner"), Grab("SouthWestGuard"),
                    Grab("SouthGuard"), Grab("InnerSouthWestGuard"), JumpTo("PerchCentreSouth"), Grab("InnerSouthEastGuard"),
                    JumpTo("PerchCentreMiddle"), Grab("InnerNorthEastGuard"), Grab("InnerNorthWestGuard"),
                    JumpTo("PerchCentreNorth"), Grab("NorthGuard"), Grab("NorthEastGuard")});
}

// A cloister walk round a walled garth. The two north guards watch each other, so neither can go first;
// the novice beside one of them is the lure: his death is heard, the guard who hears it walks over to
// look and turns his back on the other. A monk walks the west and south walks and sees along them.
TEST_F(HardLevelWin, Cloister) {
  ExpectStealthWin("levels/cloister.prefab.json",
                   {JumpTo("PerchGarthSouthWest"), JumpTo("PerchGarthNorthWest"), Grab("Novice"), Wait(6.0),
                    JumpTo("PerchGarthNorthEast"), Grab("NorthEastGuard"), JumpTo("PerchGarthNorthWest"),
                    UntilFar("Monk", "NorthWestGuard", 12.5f), Grab("NorthWestGuard"), JumpTo("PerchGarthSouthWest"),
                    JumpTo("PerchGarthSouthEast"), Grab("FountainGuard"), Grab("EastGuard"), UntilAt("Monk", "Monk_1", 40.0),
                    Grab("SouthGuard"), JumpTo("PerchGarthSouthWest"), UntilAt("Monk", "Monk_2", 40.0), Wait(1.0),
                    Grab("Monk")},
                   {"Novice"});
}

// The citadel: an outer bailey, an inner yard behind a curtain wall and its gate, and a keep on a
// terrace above the yard. Each ward keeps its own watch: a warden and a sergeant walk the bailey and the
// yard and hear far; sentries watch each other through the gate and along the yard; the two on the keep
// watch each other and only the herald's death draws one away.
TEST_F(HardLevelWin, Citadel) {
  ExpectStealthWin("levels/citadel.prefab.json",
                   {JumpTo("PerchBaileyWest"), JumpTo("PerchGateWest"), JumpTo("PerchBaileyEast"),
                    UntilAt("Warden", "Warden_1", 40.0), Wait(1.0), Grab("Warden"), JumpTo("PerchGateWest"),
                    UntilFar("Sergeant", "BaileyGuard", 12.5f), Grab("BaileyGuard"), UntilFar("Sergeant", "GateWard", 12.5f), Grab("GateWard"),
                    UntilAt("Sergeant", "Sergeant_1", 40.0), Wait(1.0), Grab("Sergeant"), Grab("YardWestGuard"),
                    Grab("YardEastGuard"), JumpTo("PerchKeepFront"), JumpTo("PerchKeepWest"), Grab("Herald"), Wait(6.0),
                    JumpTo("PerchKeepFront"), JumpTo("PerchGateEast"), JumpTo("PerchYardEast"), JumpTo("PerchKeepEast"),
                    Grab("KeepEastGuard"), JumpTo("PerchKeepFront"), JumpTo("PerchKeepWest"), Grab("KeepWestGuard")},
                   {"Herald"});
}

// The orders above are needed: the first grab a hasty player would make is seen, the watcher opens fire
// and the round is lost. (This also holds the sight lines of each level to what its order relies on.)
struct WatchedGrab {
  std::string level;
  std::vector<PlayStep> steps;
  std::string victim;
};

void PrintTo(const WatchedGrab& c, std::ostream* out) { *out << c.level << ", " << c.victim << " first"; }

class HardLevelWatched : public HardLevelWin, public ::testing::WithParamInterface<WatchedGrab> {};

TEST_P(HardLevelWatched, IsSeenAndTheRoundIsLost) {
  const WatchedGrab& c = GetParam();
  const int index = ProgressOf(c.level);
  ASSERT_GE(index, 0) << c.level;
  ASSERT_EQ(play_->StartLevel(index), "");
  const PlayReport report = play_->Play(c.steps);
  SCOPED_TRACE(report.Describe());
  EXPECT_EQ(report.failure, "");
  EXPECT_EQ(report.seenDeaths, std::vector<std::string>{c.victim});
  EXPECT_GT(report.shots, 0) << "the watcher fired";
  EXPECT_EQ(report.outcomes, std::vector<bool>{false}) << "lost, once";
}

INSTANTIATE_TEST_SUITE_P(
    FirstGrabs, HardLevelWatched,
    ::testing::Values(
        // The door guard is in the far sentry's sight.
        WatchedGrab{"levels/gatehouse.prefab.json", {JumpTo("PerchGate"), JumpTo("PerchDividerEast"), Grab("DoorGuard")},
                    "DoorGuard"},
        // Across the corridor, through both doorways.
        WatchedGrab{"levels/cellblock.prefab.json", {JumpTo("PerchSouthWest"), Grab("SentryNorthWest")},
                    "SentryNorthWest"},
        // From tower to tower, over the yard.
        WatchedGrab{"levels/watchtowers.prefab.json", {JumpTo("PerchSouth"), Grab("TowerSouthGuard")},
                    "TowerSouthGuard"},
        // Along the south lane.
        WatchedGrab{"levels/crossfire.prefab.json", {JumpTo("PerchWestSouth"), Grab("SouthGuard")}, "SouthGuard"},
        // Without the lure, the north guards watch each other.
        WatchedGrab{"levels/cloister.prefab.json",
                    {JumpTo("PerchGarthSouthWest"), JumpTo("PerchGarthNorthWest"), Grab("NorthWestGuard")},
                    "NorthWestGuard"},
        // The bailey guard watches the gate.
        WatchedGrab{"levels/citadel.prefab.json", {JumpTo("PerchBaileyWest"), JumpTo("PerchGateWest"), Grab("GateWard")},
                    "GateWard"}),
    [](const ::testing::TestParamInfo<WatchedGrab>& info) {
      std::string name = info.param.level.substr(info.param.level.find('/') + 1);
      name = name.substr(0, name.find('.'));
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      return name;
    });

}  // namespace
}  // namespace gametest

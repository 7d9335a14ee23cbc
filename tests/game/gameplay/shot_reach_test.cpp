// The level check's rope reach is the reach the player has: the aim is cast from the camera, 6 m behind
// the hero, so a perch 20 m off (within the rope's 24 m of the hero) is out of aim and refused, one 16 m
// off is aimed at and jumped to, and a wall right behind the hero (which pulls the camera in) brings
// the 20 m perch into aim again. Each case is checked by the level check and played in the training
// level, its other perches removed so that the moved one is reached from the start or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/box_collider.hpp"
#include "game/configs/camera_config.hpp"
#include "game/configs/core_config.hpp"
#include "game/level/level_check.hpp"
#include "tests/game/gameplay/hero_game.hpp"

namespace gametest {
namespace {

struct ReachCase {
  const char* name;
  float eastOfStart;  // metres from the start perch, at its height
  bool wallBehind;
  bool reached;
};

class ShotReachGame : public HeroGame, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ShotReachGame, TheCheckRefusesExactlyThePerchesPlayCannotAimAt) {
  const ReachCase& c = GetParam();
  engine::SceneObject& level = world_->CurrentLevel.Value()->gameObject();
  for (const char* name : {"PerchHigh", "PerchMid", "PerchWest", "PerchCrate", "PerchBeam"})
    engine::Engine::DestroyNow(Find(name));
  game::VuvovuVavPlacement& start = Perch("PerchStart");
  game::VuvovuVavPlacement& target = Perch("PerchLow");
  target.transform().SetPosition(start.transform().position() + engine::Vec3(c.eastOfStart, 0.f, 0.f));
  if (c.wallBehind) {
    engine::SceneObject& wall = Find("Geometry").CreateChild("WallBehind");
    wall.transform().SetPosition(start.transform().position() + engine::Vec3(-1.6f, 1.f, 0.f));
    wall.transform().SetLocalScale({0.5f, 8.f, 6.f});
    wall.AddComponent<engine::BoxCollider>();
  }
  Frames(2);
  // Within the rope's length of the hero, as the check used to measure.
  ASSERT_LT(glm::length(target.GetDefaultVuvovuvavPosition() - start.GetDefaultVuvovuvavPosition()), core().hookMaxLength);

  const game::ShotReach reach = game::ShotReach::Of(core(), *camera().Config());
  const std::vector<std::string> problems = game::LevelCheck::CheckLevel(level, reach);
  const std::vector<std::string> refused = {
      "Training/Perches/PerchLow: no rope shot reaches the perch from the start or a perch reached from it (the aim "
      "reaches 24 m from the camera, 6 m behind the hero; each perch in plain sight)"};
  EXPECT_EQ(problems, c.reached ? std::vector<std::string>{} : refused);

  // Play: aim at the perch and let go.
  AimAt(target.transform().position());
  const bool aimed = control().LastHit.transform.Get() == &target.transform();
  EXPECT_EQ(aimed, c.reached) << "the aim meets the perch exactly when the check lets it through";
  Release();
  Seconds(2.0);
  EXPECT_EQ(control().CurrentPlacement.Get() == &target, c.reached) << "the hero jumped to it";
}

INSTANTIATE_TEST_SUITE_P(Perches, ShotReachGame,
                         ::testing::Values(ReachCase{"SixteenMetres", 16.f, false, true},
                                           ReachCase{"TwentyMetres", 20.f, false, false},
                                           ReachCase{"TwentyMetresWithAWallBehind", 20.f, true, true}),
                         [](const ::testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest

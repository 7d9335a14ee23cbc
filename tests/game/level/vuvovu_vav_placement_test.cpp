/*
 * Builds small perches in code and checks the places they give out: where the hero stands, what
 * the aim assist locks onto and where a grabbed enemy hangs. The fixture's perch is moved, turned
 * and given a turned child, so a result in local instead of world space would show. The last test
 * covers a perch with no standing point.
 */
#include "game/level/vuvovu_vav_placement.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

using game::VuvovuVavPlacement;

class VuvovuVavPlacementTest : public engine::testing::EngineTest {
 protected:
  // A perch at (2, 5, 0) turned 90 degrees, whose standing point sits 0.15 m above it.
  VuvovuVavPlacement& Perch(bool withAnchor) {
    auto object = std::make_unique<engine::SceneObject>("Perch");
    object->transform().SetPosition({2.f, 5.f, 0.f});
    object->transform().SetEulerAngles({0.f, 90.f, 0.f});
    auto& perch = object->AddComponent<VuvovuVavPlacement>();
    engine::SceneObject& stand = object->CreateChild("Stand");
    stand.transform().SetLocalPosition({0.f, 0.15f, 0.f});
    stand.transform().SetLocalEulerAngles({0.f, 30.f, 0.f});
    perch.SetDefaultVuvovuvavTransform(&stand.transform());
    if (withAnchor) {
      engine::SceneObject& anchor = object->CreateChild("Anchor");
      anchor.transform().SetLocalPosition({0.f, -1.f, 0.f});
      auto& box = anchor.AddComponent<engine::BoxCollider>();
      box.SetSize({1.f, 0.1f, 0.1f});
      perch.SetEnemyAnchorCollider(&box);
    }
    // The scene takes ownership only once the children and references are in place. The object
    // itself does not move in memory, so the reference to the perch stays good after the handover.
    engine().activeScene().Adopt(std::move(object));
    return perch;
  }
};

TEST_F(VuvovuVavPlacementTest, StandingPlaceIsTheWorldPlacementOfItsTransform) {
  // Height: 5 for the perch plus 0.15 for the stand gives 5.15. Turn: 90 plus 30 gives 120.
  VuvovuVavPlacement& p = Perch(false);
  const engine::Vec3 pos = p.GetDefaultVuvovuvavPosition();
  EXPECT_NEAR(pos.x, 2.f, 1e-5f);
  EXPECT_NEAR(pos.y, 5.15f, 1e-5f);
  EXPECT_NEAR(pos.z, 0.f, 1e-5f);
  EXPECT_NEAR(p.GetDefaultVuvovuvavRotation().y, 120.f, 1e-3f) << "the parent's turn and its own";
  EXPECT_EQ(p.GetAssistAimLock(), p.defaultVuvovuvavTransform());
  EXPECT_EQ(p.climbType(), game::ClimbType::Bottom);
}

TEST_F(VuvovuVavPlacementTest, GrabbedEnemiesHangFromTheAnchorOrHalfAMetreBelow) {
  VuvovuVavPlacement& bare = Perch(false);
  const engine::Vec3 below = bare.GetClosestPoint({10.f, 0.f, 0.f});
  // Half a metre is taken from the standing point, not from the perch: 5.15 - 0.5 = 4.65. The
  // point asked about, at x 10, does not pull the result sideways.
  EXPECT_NEAR(below.y, 4.65f, 1e-5f);
  EXPECT_NEAR(below.x, 2.f, 1e-5f);

  VuvovuVavPlacement& anchored = Perch(true);
  Frames(1);
  // The bar runs along world z (the perch is turned 90 degrees): a point off its end clamps to the end.
  const engine::Vec3 onBar = anchored.GetClosestPoint({2.f, 4.f, 3.f});
  // The anchor hangs 1 m below the perch, at height 4. Its box is 1 m long and centred on z 0, so
  // it ends at 0.5, and the asked z of 3 is brought back to that.
  EXPECT_NEAR(onBar.x, 2.f, 1e-3f);
  EXPECT_NEAR(onBar.y, 4.f, 1e-3f);
  EXPECT_NEAR(onBar.z, 0.5f, 1e-3f);
}

TEST_F(VuvovuVavPlacementTest, APerchWithoutAStandingPlaceSaysSo) {
  auto object = std::make_unique<engine::SceneObject>("Loose");
  auto& p = object->AddComponent<VuvovuVavPlacement>();
  engine().activeScene().Adopt(std::move(object));
  // The two getters differ: the aim lock answers null, which a caller can test for, while the
  // position throws.
  EXPECT_EQ(p.GetAssistAimLock(), nullptr);
  EXPECT_THROW(p.GetDefaultVuvovuvavPosition(), std::logic_error);
}

}  // namespace
}  // namespace gametest

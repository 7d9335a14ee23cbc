// Aiming from the hero's perch, through real drags: the outline and the HUD markers follow the aim, the
// aim assist locks the camera onto a perch it sweeps over, and the release fires the rope.
#include <gtest/gtest.h>

#include "engine/render/line_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "game/rope/grappling_rope.hpp"
#include "tests/game/gameplay/hero_game.hpp"

namespace gametest {
namespace {

using engine::Vec3;

TEST_F(HeroGame, TheHeroStartsOnItsPerchAndTheCameraFollowsIt) {
  EXPECT_EQ(control().CurrentPlacement.Get(), &Perch("PerchStart"));
  EXPECT_FALSE(control().IsBlockInput.Value());
  EXPECT_TRUE(camera().IsBlockControl()) << "drags orbit while the hero's input is free";
  EXPECT_LT(glm::length(camera().FocusPoint() - hero()->transform().position()), 0.05f);
}

TEST_F(HeroGame, AimingAtAPerchOutlinesItAndSetsThePlacementMarker) {
  game::VuvovuVavPlacement& low = Perch("PerchLow");
  AimAt(low.transform().position());
  ASSERT_TRUE(control().LastHit.transform);
  EXPECT_EQ(control().LastHit.transform->gameObject().GetName(), "PerchLow");
  EXPECT_EQ(control().AimHitObjRenderer.Get(), low.Renderer());
  Frames(20);
  EXPECT_NEAR(low.Renderer()->material()->GetFloat("_Outline"), 0.15f, 0.01f);
  ASSERT_NE(aimMarker(), nullptr);
  EXPECT_TRUE(aimMarker()->GetBool("HitPlacement"));
  EXPECT_FALSE(aimMarker()->GetBool("HitEnemy"));

  // A flick breaks the lock (its second movement sees the first one's speed); off every target the
  // outline goes and the markers drop.
  MoveBy({0.f, 0.04f * static_cast<float>(engine::Screen::height())});
  EXPECT_TRUE(control().IsAimLock.Value());
  MoveBy({0.f, 0.04f * static_cast<float>(engine::Screen::height())});
  EXPECT_FALSE(control().IsAimLock.Value());
  DragTo({-30.f, camera().OrbitAngles().y});
  Frames(20);

  EXPECT_FALSE(control().LastHit.transform);
  EXPECT_EQ(control().AimHitObjRenderer.Get(), nullptr);
  EXPECT_NEAR(low.Renderer()->material()->GetFloat("_Outline"), 0.f, 1e-4f);
  EXPECT_FALSE(aimMarker()->GetBool("HitPlacement"));
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// Sweeping the aim over a perch locks the camera onto the perch's standing point: the camera turns to
// it without moving, slow corrections keep the lock, and a flick breaks it.
TEST_F(HeroGame, TheAimAssistLocksOntoAPerchTheAimSweepsOver) {
  game::VuvovuVavPlacement& high = Perch("PerchHigh");
  BeginDrag();
  const engine::Vec2 goal = game::AimPlanner::AnglesToward(camera(), high.transform().position());
  DragTo({-25.f, camera().OrbitAngles().y});
  DragTo({-25.f, goal.y});
  ASSERT_FALSE(control().IsAimLock.Value());
  // Down across the perch, aiming a metre past it: the assist catches it on the way.
  DragToward(high.transform().position() - engine::Vec3(0.f, 1.f, 0.f), 20);
  ASSERT_TRUE(control().IsAimLock.Value());
  EXPECT_EQ(control().LastAimLockObject.Get(), high.GetAssistAimLock());
  EXPECT_EQ(camera().LookAtObject(), high.GetAssistAimLock());
  const engine::Vec3 at = camera().CamT()->position();
  for (int i = 0; i < 8; ++i) MoveBy({1.f, 0.f});  // slow corrections
  Frames(40);
  EXPECT_TRUE(control().IsAimLock.Value());
  EXPECT_EQ(camera().CamT()->position(), at) << "locked: the camera turns, it does not move";
  const engine::Vec3 toStand = high.GetAssistAimLock()->position() - at;
  EXPECT_LT(engine::math::Angle(camera().CamT()->forward(), toStand), 1.f);
  ASSERT_TRUE(control().LastHit.transform);
  EXPECT_EQ(control().LastHit.transform->gameObject().GetName(), "PerchHigh");
  MoveBy({60.f, 0.f});
  MoveBy({60.f, 0.f});
  EXPECT_FALSE(control().IsAimLock.Value()) << "a flick breaks it";
  EXPECT_EQ(camera().LookAtObject(), nullptr);
  Release();
}

}  // namespace
}  // namespace gametest

// The rope, its spring and its tip, on the shipped templates: the wavy rope's wave and how it follows
// its start, the straight web with its textures and its hit effect, the reset, and the cup's shape.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/content/instantiate.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particle_system.hpp"
#include "game/rope/grappling_rope.hpp"
#include "game/rope/spring.hpp"
#include "game/rope/sucker.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
namespace math = engine::math;

TEST(SpringTest, ADampedSpringOnOneFloat) {
  game::Spring s;
  s.SetStrength(100.f);
  s.SetDamper(10.f);
  s.SetVelocity(5.f);
  s.Update(0.1f);
  // target 0, value 0: the difference counts as positive, times 0; velocity 5 - 5 * 10 * 0.1 = 0
  EXPECT_FLOAT_EQ(s.Velocity(), 0.f);
  EXPECT_FLOAT_EQ(s.Value(), 0.f);
  s.SetVelocity(5.f);
  s.SetDamper(0.f);
  s.Update(0.1f);  // velocity stays 5, value 0.5
  EXPECT_FLOAT_EQ(s.Value(), 0.5f);
  s.Update(0.1f);  // diff -0.5: force -50; velocity 5 - 5 = 0; value stays 0.5
  EXPECT_FLOAT_EQ(s.Velocity(), 0.f);
  EXPECT_FLOAT_EQ(s.Value(), 0.5f);
  s.SetTarget(1.f);
  s.Update(0.1f);  // diff +0.5: velocity 5, value 1
  EXPECT_FLOAT_EQ(s.Value(), 1.f);
  s.Reset();
  EXPECT_EQ(s.Value(), 0.f);
  EXPECT_EQ(s.Velocity(), 0.f);
}

class RopeTest : public ServicesTest {
 protected:
  void SetUp() override {
    MakeConfig();
    core_ = Registered<game::MConfig>().Core();
    start_ = &engine().CreateObject("Start");
    tmpl_ = assets().Load<engine::Template>("prefabs/rope/grappling_rope.prefab.json");
    ASSERT_NE(tmpl_, nullptr);
  }
  game::GrapplingRope& Rope() {
    return *engine::Instantiate(*tmpl_).GetComponent<game::GrapplingRope>();
  }
  const game::CoreConfig* core_ = nullptr;
  engine::SceneObject* start_ = nullptr;
  engine::AssetRef<engine::Template> tmpl_;
};

// The first frame already shows the spring's kick; the wave is zero at the start point and, with a whole
// number of half-waves, at the drawn tip; the tip eases toward the target while the start follows its
// transform.
TEST_F(RopeTest, AWavyRopeKicksFromItsFirstFrameAndFollowsItsStart) {
  ASSERT_EQ(std::floor(core_->ropeWaveCount), core_->ropeWaveCount);
  game::GrapplingRope& rope = Rope();
  const Vec3 target(0.f, 0.f, 10.f);
  rope.InitRope(&start_->transform(), target, false);
  for (const auto& fx : rope.fxs()) EXPECT_TRUE(fx->isPlaying());
  EXPECT_NEAR(glm::length(rope.hitEffect()->transform().position() - start_->transform().position()), 0.f, 1e-5f)
      << "the effects started with the rope burst at its start";
  Frames(1);
  engine::LineRenderer& line = *rope.line();
  ASSERT_EQ(line.positionCount(), core_->ropeQuality + 1);
  EXPECT_EQ(line.GetPosition(0), start_->transform().position());
  const Vec3 tip = rope.currentGrapplePosition();
  EXPECT_NEAR(glm::length(line.GetPosition(core_->ropeQuality) - tip), 0.f, 1e-4f);
  float most = 0.f;
  for (const Vec3& p : line.positions()) most = std::max(most, std::abs(p.y));
  EXPECT_GT(most, 0.01f) << "the kick shows at once";
  const float eased = glm::length(tip - start_->transform().position());
  EXPECT_NEAR(eased, 10.f * std::min(1.f, (1.f / 60.f) * core_->ropeShootSpeed), 1e-3f);

  start_->transform().SetPosition({2.f, 1.f, 0.f});
  Frames(1);
  EXPECT_EQ(line.GetPosition(0), Vec3(2.f, 1.f, 0.f));
  engine().RunFor(2.0);
  most = 0.f;
  for (const Vec3& p : line.positions()) most = std::max(most, glm::length(glm::cross(p - Vec3(2, 1, 0), glm::normalize(target - Vec3(2, 1, 0)))));
  EXPECT_LT(most, 0.02f) << "the wave dies down";
}

// A web: two points from its start transform (a dead enemy's body) to its target, its textures scaled
// by the last frame's length, its hit effect at the target moved 1 cm toward the start.
TEST_F(RopeTest, AWebIsStraightStretchesItsTexturesAndFollowsItsStart) {
  game::GrapplingRope& web = Rope();
  web.InitRope(&start_->transform(), Vec3(0.f, 4.f, 0.f), true);
  Frames(1);
  engine::LineRenderer& line = *web.line();
  ASSERT_EQ(line.positionCount(), 2);
  EXPECT_EQ(line.GetPosition(1), Vec3(0.f, 4.f, 0.f));
  EXPECT_EQ(line.material()->GetTextureScale("_MainTex"), engine::Vec2(1.f, 1.f)) << "last frame's, the first time";
  Frames(1);
  EXPECT_NEAR(line.material()->GetTextureScale("_MainTex").x, 0.5f * 4.f, 1e-4f);
  EXPECT_NEAR(line.material()->GetTextureScale("_Noise").x, 0.5f * 4.f, 1e-4f);
  EXPECT_NEAR(glm::length(web.hitEffect()->transform().position() - Vec3(0.f, 3.99f, 0.f)), 0.f, 1e-4f);
  start_->transform().SetPosition({0.f, 1.f, 0.f});
  Frames(2);
  EXPECT_EQ(line.GetPosition(0), Vec3(0.f, 1.f, 0.f));
  EXPECT_NEAR(line.material()->GetTextureScale("_MainTex").x, 0.5f * 3.f, 1e-4f);
}

TEST_F(RopeTest, ResettingStopsTheEffectsClearsTheLineAndRemovesTheRope) {
  game::GrapplingRope& rope = Rope();
  rope.InitRope(&start_->transform(), Vec3(0.f, 0.f, 5.f), false);
  Frames(2);
  rope.HitFx(Vec3(0.f, 0.f, 5.f));
  for (const auto& fx : rope.hitFxs()) EXPECT_TRUE(fx->isPlaying());
  engine::Ref<engine::SceneObject> object(&rope.gameObject());
  engine::LineRenderer* line = rope.line();
  rope.ResetRope();
  EXPECT_EQ(line->positionCount(), 0);
  for (const auto& fx : rope.fxs()) EXPECT_FALSE(fx->isEmitting());
  Frames(1);
  EXPECT_FALSE(object) << "destroyed at the end of the frame";
}

// The cup's blend shape follows ShapeValue while the tip is enabled and goes back to its own weight when
// it is disabled; enabled again, it shows the last value at once.
TEST_F(RopeTest, TheTipsCupFollowsShapeValueWhileEnabled) {
  auto tipTmpl = assets().Load<engine::Template>("prefabs/rope/sucker.prefab.json");
  ASSERT_NE(tipTmpl, nullptr);
  auto& tip = *engine::Instantiate(*tipTmpl).GetComponent<game::Sucker>();
  ASSERT_NE(tip.SkinnedMesh(), nullptr);
  const float authored = tip.DefaultValue();
  EXPECT_FLOAT_EQ(tip.SkinnedMesh()->GetBlendShapeWeight(0), 100.f) << "a closed bud at ShapeValue 0";
  tip.ShapeValue = 1.5f;
  EXPECT_FLOAT_EQ(tip.SkinnedMesh()->GetBlendShapeWeight(0), -50.f) << "overshoots past open";
  tip.gameObject().SetActive(false);
  EXPECT_FLOAT_EQ(tip.SkinnedMesh()->GetBlendShapeWeight(0), authored);
  tip.ShapeValue = 0.5f;
  EXPECT_FLOAT_EQ(tip.SkinnedMesh()->GetBlendShapeWeight(0), authored) << "a disabled tip does not follow";
  tip.gameObject().SetActive(true);
  EXPECT_FLOAT_EQ(tip.SkinnedMesh()->GetBlendShapeWeight(0), 50.f);
}

}  // namespace
}  // namespace gametest

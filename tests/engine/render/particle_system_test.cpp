#include "engine/render/particle_system.hpp"

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class ParticleSystemTest : public testing::EngineTest {
 protected:
  ParticleSystem& Make(bool playOnAwake) {
    Random::Seed(7);
    auto& o = engine().CreateObject("Fx");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = playOnAwake;
    return ps;
  }
};

TEST_F(ParticleSystemTest, BurstsAndContinuousEmission) {
  auto& ps = Make(false);
  ps.rateOverTime = 50.f;
  ps.startLifetime = Vec2(10.f);
  ps.bursts.push_back({0.f, 30});
  ps.duration = 2.f;
  EXPECT_FALSE(ps.isPlaying());
  ps.Play();
  ps.Simulate(0.5f);
  // 30 from the burst, 25 from the rate over half a second.
  EXPECT_EQ(ps.particleCount(), 55);
  ps.Simulate(0.5f);
  EXPECT_EQ(ps.particleCount(), 80);
}

TEST_F(ParticleSystemTest, StopLetsParticlesDieOutAndEndsPlaying) {
  auto& ps = Make(false);
  ps.rateOverTime = 0.f;
  ps.startLifetime = Vec2(1.f);
  ps.bursts.push_back({0.f, 10});
  ps.Play();
  ps.Simulate(0.1f);
  ASSERT_EQ(ps.particleCount(), 10);
  ps.Stop();
  EXPECT_FALSE(ps.isPlaying());
  ps.Simulate(0.5f);
  EXPECT_EQ(ps.particleCount(), 10);  // still flying
  ps.Simulate(0.6f);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.Play();
  EXPECT_TRUE(ps.isPlaying());
  ps.Stop(true);
  EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(ParticleSystemTest, NonLoopingSystemStopsPlayingAfterItsCycleAndLastParticle) {
  auto& ps = Make(false);
  ps.looping = false;
  ps.duration = 0.5f;
  ps.rateOverTime = 20.f;
  ps.startLifetime = Vec2(0.3f);
  ps.Play();
  for (int i = 0; i < 30; ++i) ps.Simulate(0.02f);  // 0.6 s: emission over, particles still alive
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_FALSE(ps.isEmitting());
  for (int i = 0; i < 20; ++i) ps.Simulate(0.02f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeRunsWithTheFrameAndGravityPullsDown) {
  auto& ps = Make(true);
  ps.shape = ParticleShape::Point;
  ps.startSpeed = Vec2(0.f);
  ps.gravityModifier = 1.f;
  ps.startLifetime = Vec2(5.f);
  EXPECT_FALSE(ps.isPlaying());  // until its first frame
  Frames(30);
  EXPECT_TRUE(ps.isPlaying());
  ASSERT_GT(ps.particleCount(), 0);
  EXPECT_LT(ps.particles().front().position.y, -0.5f);
  ps.maxParticles = 3;
  ps.Stop(true);
  ps.Emit(10);
  EXPECT_EQ(ps.particleCount(), 3);
}

}  // namespace
}  // namespace engine

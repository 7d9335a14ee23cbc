/*
 * Drives a particle system by hand through Simulate, or by engine frames, and compares particle
 * counts with ones worked out from rate, bursts and lifetimes. Most of the set-ups emit by only
 * one means or pick lifetimes longer than the simulated time, so that a count has a single
 * explanation. Playing, emitting and having live particles are checked as separate states, since a
 * system can stop emitting while its particles fly on.
 */
#include "engine/render/particle_system.hpp"

#include <gtest/gtest.h>

#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class ParticleSystemTest : public testing::EngineTest {
 protected:
  // Seeds the shared random generator before the system exists, so every run draws the same
  // values.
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
  // Longer than the one second simulated, so the cycle does not restart and the burst at 0 fires
  // once. The second half second adds only 50 * 0.5 = 25, and no particle reaches its lifetime of
  // 10 s.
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
  // The ages add up to 0.1 + 0.5 + 0.6 = 1.2 s, past the lifetime of 1 s.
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
  // Emission ends at 0.5 s and a particle lives 0.3 s, so the last is gone by about 0.8 s; these
  // steps reach 1.0 s.
  for (int i = 0; i < 20; ++i) ps.Simulate(0.02f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleSystemTest, PlayOnAwakeRunsWithTheFrameAndGravityPullsDown) {
  auto& ps = Make(true);
  // A point shape and zero start speed leave gravity as the only cause of movement.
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
  // Clearing first leaves room for exactly three, so the cap cuts the ten asked for; Emit works on
  // a stopped system too.
  ps.Stop(true);
  ps.Emit(10);
  EXPECT_EQ(ps.particleCount(), 3);
}

// Each row: a looping one-second cycle with a single burst, simulated in equal steps; the burst must
// fire once in every cycle the time enters, whether it sits at the start, mid-cycle or at the very end.
struct LoopingBurstCase {
  const char* name;
  float burstTime;
  float step;
  int steps;
  int expectedBursts;
};

TEST_F(ParticleSystemTest, LoopingBurstFiresOncePerCycle) {
  const LoopingBurstCase cases[] = {
      {"at the start, 60 fps over 2.5 s", 0.f, 1.f / 60.f, 150, 3},
      {"mid-cycle, 60 fps over 2.5 s", 0.4f, 1.f / 60.f, 150, 3},
      {"at the end of the cycle, 0.25 s steps over 3 s", 1.f, 0.25f, 12, 3},
      {"at the start, one 2.5 s step", 0.f, 2.5f, 1, 3},
      {"early in the cycle, 0.7 s steps over 2.8 s", 0.2f, 0.7f, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& ps = Make(false);
    ps.duration = 1.f;
    ps.rateOverTime = 0.f;
    // Outlives every case, so the final count is the total ever emitted: three bursts of 5 leave
    // 15.
    ps.startLifetime = Vec2(100.f);
    ps.bursts.push_back({c.burstTime, 5});
    ps.Play();
    for (int i = 0; i < c.steps; ++i) ps.Simulate(c.step);
    EXPECT_EQ(ps.particleCount(), 5 * c.expectedBursts);
    Engine::DestroyNow(ps.gameObject());
  }
}

}  // namespace
}  // namespace engine

#include "game/systems/es_enemy_control.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::EnemyState;
using game::ESEnemyControl;

class EnemyControlTest : public EnemyWorldTest {
 protected:
  game::PatrolData Route(const std::vector<std::pair<Vec3, float>>& points) {
    game::PatrolData data;
    data.isPatrol = true;
    for (const auto& [at, delay] : points) data.points.push_back({engine::Ref<engine::Transform>(&Point(at)), delay});
    return data;
  }
  // Horizontal distance: the agent snaps its destination onto the mesh, a little above the floor.
  static float Flat(const Vec3& a, const Vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
  // One physics step at a time, until the predicate holds or `seconds` pass; false on time-out.
  template <class Pred>
  bool RunUntil(Pred pred, double seconds) {
    const double end = engine::Time::time() + seconds;
    while (engine::Time::time() < end) {
      if (pred()) return true;
      Frames(1);
    }
    return pred();
  }
};

TEST_F(EnemyControlTest, AFreshEnemyWaitsTwoSecondsThenSendsItsAgentToPointZeroAndWaitsPointOnesDelay) {
  BuildNavigation();
  EnemyParts e = MakeEnemy(EnemySpec("Walker").Route(Route({{{0.f, 0.f, 8.f}, 0.7f}, {{6.f, 0.f, 8.f}, 1.3f}})));
  Frames(1);
  EXPECT_EQ(e.enemy->State, EnemyState::Wait);
  EXPECT_FLOAT_EQ(e.control->DelayTime, ESEnemyControl::FIRST_WAIT - 0.f) << "set at registration";
  EXPECT_FALSE(e.alert->activeSelf());
  EXPECT_TRUE(e.agent->autoBraking());

  ASSERT_TRUE(RunUntil([&] { return e.enemy->State != EnemyState::Wait; }, 2.2));
  const double left = engine::Time::time();
  EXPECT_NEAR(left, 2.0, 0.06) << "two seconds of waiting";
  // Patrol found no destination (remaining 0): it sent the agent to point 0 and began point 1's wait
  // in the same step.
  Frames(1);
  EXPECT_EQ(e.enemy->State, EnemyState::Wait);
  EXPECT_EQ(e.control->DestPoint, 1);
  EXPECT_NEAR(Flat(e.agent->destination(), Vec3(0.f, 0.f, 8.f)), 0.f, 0.05f);
  EXPECT_NEAR(e.control->DelayTime, 1.3f, 0.05f);
}

TEST_F(EnemyControlTest, APatrolFollowsItsRouteInOrderWithItsWaitsAndTheAgentWalksDuringAWait) {
  BuildNavigation();
  const std::vector<Vec3> points = {{0.f, 0.f, 6.f}, {6.f, 0.f, 6.f}, {6.f, 0.f, 0.f}};
  EnemyParts e = MakeEnemy(EnemySpec("Walker").Route(Route({{points[0], 0.5f}, {points[1], 0.f}, {points[2], 1.f}})));
  Frames(1);
  // Record each dispatch: where the agent was sent and the wait that began with it.
  struct Dispatch {
    Vec3 to;
    float wait;
  };
  std::vector<Dispatch> dispatches;
  Vec3 lastDestination(1e9f);
  float speedWhileWaiting = 0.f;
  const double end = engine::Time::time() + 30.0;
  while (engine::Time::time() < end && dispatches.size() < 5) {
    Frames(1);
    if (e.agent->hasPath() && glm::length(e.agent->destination() - lastDestination) > 0.01f) {
      lastDestination = e.agent->destination();
      dispatches.push_back({lastDestination, e.control->DelayTime});
    }
    if (e.enemy->State == EnemyState::Wait && dispatches.size() >= 2)
      speedWhileWaiting = std::max(speedWhileWaiting, e.animator->GetFloat("Speed"));
  }
  ASSERT_EQ(dispatches.size(), 5u);
  for (std::size_t i = 0; i < dispatches.size(); ++i) {
    EXPECT_NEAR(Flat(dispatches[i].to, points[i % 3]), 0.f, 0.05f) << "dispatch " << i;
    // The wait that begins with a dispatch to point i uses point i+1's delay.
    const float delays[3] = {0.5f, 0.f, 1.f};
    EXPECT_NEAR(dispatches[i].wait, delays[(i + 1) % 3], 0.05f) << "dispatch " << i;
  }
  EXPECT_GT(speedWhileWaiting, 0.5f) << "\"Speed\" follows the agent, which keeps walking during the wait";
}

TEST_F(EnemyControlTest, AOnePointRouteSendsTheAgentThereEachTimeAndWaitsItsDelay) {
  BuildNavigation();
  EnemyParts e = MakeEnemy(EnemySpec("Pacer").At(Vec3(0.f, 0.f, 2.f)).Route(Route({{{0.f, 0.f, 4.f}, 0.75f}})));
  Frames(1);
  int waits = 0;
  const double end = engine::Time::time() + 8.0;
  EnemyState last = e.enemy->State;
  while (engine::Time::time() < end) {
    Frames(1);
    if (e.enemy->State == EnemyState::Wait && last != EnemyState::Wait && engine::Time::time() > 2.1) {
      ++waits;
      EXPECT_EQ(e.control->DestPoint, 0);
      EXPECT_NEAR(e.control->DelayTime, 0.75f, 0.05f);
      EXPECT_NEAR(Flat(e.agent->destination(), Vec3(0.f, 0.f, 4.f)), 0.f, 0.05f);
    }
    last = e.enemy->State;
  }
  EXPECT_GE(waits, 2);
}

// A guard standing on or beside a waypoint: the crowd holds the walker short of it for good. The
// walker still counts the point as reached, begins its wait and walks on to the next point. The agents
// are tuned as the shipped enemy's.
TEST_F(EnemyControlTest, AWaypointNextToAStandingGuardIsReachedAndTheRouteGoesOn) {
  BuildNavigation();
  struct Case {
    const char* why;
    Vec3 point;  // the guard stands at the origin, the walker starts at (-10, 0, 0)
  } cases[] = {
      {"on the guard's spot", {0.f, 0.f, 0.f}},
      {"beside the guard, on the walker's side", {-0.5f, 0.f, 0.f}},
      {"just past the guard", {0.3f, 0.f, 0.f}},
      {"2.5 m past the guard", {2.5f, 0.f, 0.f}},
      {"4.5 m past the guard", {4.5f, 0.f, 0.f}},
  };
  const Vec3 far(-10.f, 0.f, 6.f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EnemyParts guard = MakeEnemy(EnemySpec("Guard").WithAgent());
    EnemyParts w = MakeEnemy(EnemySpec("Walker").At(Vec3(-10.f, 0.f, 0.f)).Route(Route({{c.point, 0.6f}, {far, 0.9f}})));
    for (engine::NavMeshAgent* a : {guard.agent, w.agent}) {
      a->SetRadius(0.35f);
      a->SetSpeed(2.2f);
      a->SetAcceleration(10.f);
      a->SetAngularSpeed(300.f);
    }
    Frames(1);
    auto headingFor = [&](const Vec3& p) { return w.agent->hasPath() && Flat(w.agent->destination(), p) < 1.f; };
    // Sent to the point by the first patrol step, 2 s after registration.
    ASSERT_TRUE(RunUntil([&] { return headingFor(c.point); }, 2.5));
    // It reaches the point (as near as the crowd lets it), and the route goes on: sent to the far point,
    // the wait that begins there uses the delay of the point after it, the first one's.
    ASSERT_TRUE(RunUntil([&] { return headingFor(far); }, 15.0)) << "held short of the point, it never arrives";
    EXPECT_LT(Flat(w.root->transform().position(), c.point), 1.05f) << "it came as near as the crowd lets it";
    EXPECT_EQ(w.enemy->State, EnemyState::Wait);
    EXPECT_NEAR(w.control->DelayTime, 0.6f, 0.05f);
    // It walks to the far point, arrives there and is sent back: the route cycles on.
    ASSERT_TRUE(RunUntil([&] { return headingFor(c.point); }, 15.0));
    EXPECT_LT(Flat(w.root->transform().position(), far), 0.2f);
    EXPECT_NEAR(w.control->DelayTime, 0.9f, 0.05f);
    EXPECT_LT(glm::length(guard.root->transform().position()), 0.2f) << "the standing guard stays where it stands";
    engine::Engine::DestroyNow(*guard.root);
    engine::Engine::DestroyNow(*w.root);
    Frames(1);
  }
}

// Standing still is arrival only near the point: a walker halted a few metres short is still walking.
TEST_F(EnemyControlTest, AWalkerThatStopsFarFromItsPointHasNotArrived) {
  BuildNavigation();
  EnemyParts w = MakeEnemy(EnemySpec("Walker").Route(Route({{{0.f, 0.f, 12.f}, 0.f}, {{6.f, 0.f, 12.f}, 0.f}})));
  Frames(1);
  ASSERT_TRUE(RunUntil([&] { return w.agent->hasPath() && w.agent->remainingDistance() < 4.f; }, 10.0));
  w.agent->SetIsStopped(true);
  EXPECT_FALSE(RunUntil([&] { return w.control->DestPoint != 1; }, 3.0)) << "still bound for point 0";
  EXPECT_GT(w.agent->remainingDistance(), 2.f);
  w.agent->SetIsStopped(false);
  EXPECT_TRUE(RunUntil([&] { return w.control->DestPoint == 0; }, 5.0)) << "released, it walks on and arrives";
}

TEST_F(EnemyControlTest, AWaitOrAlertThatReachesExactlyZeroEnds) {
  BuildNavigation();
  EnemyParts e = MakeEnemy(EnemySpec("Walker").Route(Route({{{0.f, 0.f, 5.f}, 1.f}})));
  Frames(1);
  for (EnemyState from : {EnemyState::Wait, EnemyState::Alert}) {
    if (from == EnemyState::Alert) e.enemy->SetAlertState.Execute(Vec3(0.f, 0.f, -3.f));
    ASSERT_EQ(e.enemy->State, from);
    // The next physics step takes exactly its own length off.
    e.control->DelayTime = engine::Time::fixedDeltaTime();
    ASSERT_TRUE(RunUntil([&] { return e.control->DelayTime != engine::Time::fixedDeltaTime(); }, 0.1));
    EXPECT_EQ(e.control->DelayTime, 0.f);
    EXPECT_EQ(e.enemy->State, EnemyState::Patrol) << "from " << static_cast<int>(from);
  }
}

TEST_F(EnemyControlTest, WithoutARouteAnEnemyWaitsFiveSecondsOverAndOverStillPerceiving) {
  EnemyParts e = MakeEnemy(EnemySpec("Sentry"));
  EnemyParts other = MakeEnemy(EnemySpec("Other").At(Vec3(0.f, 0.f, 5.f)).PerceptionOnly());
  Frames(1);
  Seconds(2.1);
  EXPECT_EQ(e.enemy->State, EnemyState::Wait);
  EXPECT_NEAR(e.control->DelayTime, ESEnemyControl::NO_ROUTE_WAIT, 0.15f);
  EXPECT_TRUE(other.enemy->EnemyWatchers.Contains(engine::Ref<game::CEnemy>(e.enemy)));
  EXPECT_TRUE(other.enemy->EnemyListeners.Contains(engine::Ref<game::CEnemy>(e.enemy)));
}

TEST_F(EnemyControlTest, AnAlertSendsAnAgentToTheSpotForTwoSecondsThenTheRouteStartsAgainFromPointZero) {
  BuildNavigation();
  EnemyParts e = MakeEnemy(EnemySpec("Walker").Route(Route({{{8.f, 0.f, 0.f}, 0.f}, {{8.f, 0.f, 8.f}, 0.f}})));
  Frames(1);
  Seconds(3.0);  // patrolling now
  ASSERT_TRUE(e.agent->enabled());
  ASSERT_NE(e.control->DestPoint, 0);
  const Vec3 spot(-6.f, 0.f, -6.f);
  e.enemy->SetAlertState.Execute(spot);
  EXPECT_EQ(e.enemy->State, EnemyState::Alert);
  EXPECT_TRUE(e.alert->activeSelf());
  EXPECT_EQ(e.control->DestPoint, 0);
  EXPECT_FLOAT_EQ(e.control->DelayTime, ESEnemyControl::ALERT_TIME);
  EXPECT_NEAR(Flat(e.agent->destination(), spot), 0.f, 0.05f);
  // No perception while alerted: the perception commands stay silent.
  int perceptions = 0;
  auto p = e.enemy->UpdateWatchers.Subscribe([&] { ++perceptions; });
  Seconds(1.9);
  EXPECT_EQ(perceptions, 0);
  EXPECT_EQ(e.enemy->State, EnemyState::Alert);
  Seconds(0.15);
  EXPECT_EQ(e.enemy->State, EnemyState::Patrol);
  EXPECT_FALSE(e.alert->activeSelf());
  EXPECT_NEAR(Flat(e.agent->destination(), spot), 0.f, 0.05f) << "the agent keeps its destination";
}

TEST_F(EnemyControlTest, RequestsThatChangeNothing) {
  EnemyParts e = MakeEnemy(EnemySpec("Sentry"));
  MakeHero({0.f, 3.f, 10.f});
  Frames(1);
  e.enemy->SetFireState.Execute();
  ASSERT_EQ(e.enemy->State, EnemyState::Fire);
  e.enemy->SetAlertState.Execute(Vec3(5.f, 0.f, 5.f));
  EXPECT_EQ(e.enemy->State, EnemyState::Fire) << "an alert during Fire";
  e.enemy->SetNoneState.Execute();
  EXPECT_EQ(e.enemy->State, EnemyState::None);
  EXPECT_FALSE(e.alert->activeSelf());
  e.enemy->SetAlertState.Execute(Vec3(5.f, 0.f, 5.f));
  EXPECT_EQ(e.enemy->State, EnemyState::None) << "an alert in None";
  e.enemy->SetFireState.Execute();
  EXPECT_EQ(e.enemy->State, EnemyState::None) << "a fire order in None";
  EXPECT_FALSE(e.alert->activeSelf());
}

// The fire sequence: three shots at the hero's head at 1.0, 1.2 and 1.4 s, patrol at 2.0 s.
class FireTest : public EnemyControlTest {
 protected:
  struct Shot {
    double at;
    Vec3 target;
  };
  void Record(EnemyParts& e) {
    shots_ = e.weapon->Shoot.Subscribe([this](const Vec3& target) { fired_.push_back({engine::Time::time() - start_, target}); });
  }
  // A sentry without a route, ordered to fire at a hero 8 m ahead, its shots recorded from now.
  EnemyParts StartFiring() {
    EnemyParts e = MakeEnemy(EnemySpec("Shooter"));
    MakeHero({0.f, 2.f, 8.f});
    Frames(1);
    Record(e);
    start_ = engine::Time::time();
    e.enemy->SetFireState.Execute();
    return e;
  }
  std::vector<Shot> fired_;
  double start_ = 0.0;
  engine::Disposable shots_;
};

TEST_F(FireTest, ThreeTimedShotsAtTheHerosHeadThenBackToPatrolAimingAndTurning) {
  BuildNavigation();
  EnemyParts e = MakeEnemy(EnemySpec("Shooter").Route(Route({{{0.f, 0.f, -8.f}, 5.f}})));
  game::CPlayer& hero = MakeHero({6.f, 2.f, 0.f});
  Frames(1);
  Record(e);
  start_ = engine::Time::time();
  e.enemy->SetFireState.Execute();
  EXPECT_EQ(e.enemy->State, EnemyState::Fire);
  EXPECT_TRUE(e.alert->activeSelf());
  EXPECT_FALSE(e.agent->enabled());
  EXPECT_TRUE(e.view->AnimLookAt);
  EXPECT_EQ(e.view->AnimLookAtTarget.Get(), &hero.transform());
  EXPECT_TRUE(e.animator->GetBool("Aim"));
  Frames(2);
  EXPECT_FLOAT_EQ(e.animator->lookAtWeight(), 0.8f) << "the IK pass looks at the hero";

  Seconds(1.1);
  // The root turns towards the hero (east) while firing.
  EXPECT_GT(e.root->transform().forward().x, 0.5f);
  Seconds(1.0);
  ASSERT_EQ(fired_.size(), 3u);
  const double times[3] = {1.0, 1.2, 1.4};
  const Vec3 head = hero.Ragdoll->Head()->transform().position();
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(fired_[i].at, times[i], 0.02) << "shot " << i;
    EXPECT_NEAR(glm::length(fired_[i].target - head), 0.f, 1e-4f) << "shot " << i;
  }
  // Back to patrol at 2.0 s, whose first step sent the agent to the route's point (its wait began).
  EXPECT_EQ(e.enemy->State, EnemyState::Wait);
  EXPECT_TRUE(e.agent->enabled());
  EXPECT_NEAR(Flat(e.agent->destination(), Vec3(0.f, 0.f, -8.f)), 0.f, 0.05f);
  EXPECT_FALSE(e.view->AnimLookAt);
  EXPECT_FALSE(e.animator->GetBool("Aim"));
  EXPECT_FALSE(e.alert->activeSelf());
  Frames(2);
  EXPECT_FLOAT_EQ(e.animator->lookAtWeight(), 0.f) << "the head animates freely again";
}

TEST_F(FireTest, AnEnemyKilledWhileFiringFiresNoMoreAndDoesNotReturnToPatrol) {
  EnemyParts e = StartFiring();
  Seconds(1.1);
  ASSERT_EQ(fired_.size(), 1u);
  e.enemy->Die.Execute();
  Seconds(1.5);
  EXPECT_EQ(fired_.size(), 1u);
  EXPECT_EQ(e.enemy->State, EnemyState::None);
}

TEST_F(FireTest, AStationaryEnemyThatFiredKeepsItsAimingPoseAndWaitsFiveSeconds) {
  EnemyParts e = MakeEnemy(EnemySpec("Sentry"));
  MakeHero({0.f, 2.f, 8.f});
  Frames(1);
  e.enemy->SetFireState.Execute();
  Seconds(2.05);
  EXPECT_EQ(e.enemy->State, EnemyState::Wait);
  EXPECT_NEAR(e.control->DelayTime, ESEnemyControl::NO_ROUTE_WAIT, 0.1f);
  EXPECT_TRUE(e.animator->GetBool("Aim"));
  EXPECT_TRUE(e.view->AnimLookAt);
}

TEST_F(FireTest, ASecondFireOrderOverlapsTheFirstAndTheFirstStillEndsIt) {
  EnemyParts e = StartFiring();
  Seconds(0.5);
  e.enemy->SetFireState.Execute();
  Seconds(1.6);  // 2.1 s after the first order
  EXPECT_EQ(e.enemy->State, EnemyState::Wait) << "the first sequence's end returned it to its routine";
  Seconds(0.5);
  EXPECT_EQ(fired_.size(), 6u);
}

}  // namespace
}  // namespace gametest

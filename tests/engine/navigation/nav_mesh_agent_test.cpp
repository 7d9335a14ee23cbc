#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/navigation_world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

SceneObject& AddBox(SceneObject& parent, const char* name, const Vec3& pos, const Vec3& size) {
  SceneObject& o = parent.CreateChild(name);
  o.transform().SetPosition(pos);
  o.AddComponent<BoxCollider>().SetSize(size);
  return o;
}

// A 20 x 20 m floor with a wall across the middle (x = 0, z from -6 to 6) between the agent and its goal.
class NavigationTest : public EngineTest {
 protected:
  void SetUp() override {
    level_ = &engine().CreateObject("Level");
    AddBox(*level_, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    AddBox(*level_, "Wall", {0, 1, 0}, {1, 2, 12});
    ASSERT_TRUE(NavMesh::Build(*level_));
  }
  NavMeshAgent& MakeAgent(const Vec3& at) {
    SceneObject& o = engine().CreateObject("Enemy");
    o.transform().SetPosition(at);
    return o.AddComponent<NavMeshAgent>();
  }
  SceneObject* level_ = nullptr;
};

TEST_F(NavigationTest, AgentWalksRoundTheWallAndBrakesToAStop) {
  NavMeshAgent& agent = MakeAgent({-8, 0, 0});
  agent.SetStoppingDistance(0.5f);
  Frames(1);
  ASSERT_TRUE(agent.isOnNavMesh());
  const Vec3 goal(8, 0, 0);
  ASSERT_TRUE(agent.SetDestination(goal));
  // Straight on it would be 16 m; round the wall's end at z = +-6 it is longer.
  EXPECT_GE(agent.remainingDistance(), 15.9f);
  float maxDetour = 0.f, maxSpeed = 0.f;
  bool crossedInsideWall = false;
  Vec3 previous = agent.transform().position();
  for (int i = 0; i < 60 * 20 && !(agent.remainingDistance() < 0.6f && glm::length(agent.velocity()) < 0.01f); ++i) {
    engine().Step();
    Vec3 p = agent.transform().position();
    maxDetour = std::max(maxDetour, std::abs(p.z));
    maxSpeed = std::max(maxSpeed, glm::length(agent.velocity()));
    if ((previous.x < 0.f) != (p.x < 0.f) && std::abs(p.z) < 6.f) crossedInsideWall = true;
    previous = p;
  }
  EXPECT_FALSE(crossedInsideWall);
  EXPECT_GT(maxDetour, 6.f);
  EXPECT_LE(maxSpeed, agent.speed() + 0.05f);
  EXPECT_GT(maxSpeed, agent.speed() * 0.9f);
  // Stopped within the stopping distance of the goal, at rest.
  EXPECT_LE(glm::length(Vec2(agent.transform().position().x - goal.x, agent.transform().position().z - goal.z)), 0.55f);
  EXPECT_LE(agent.remainingDistance(), 0.55f);
  EXPECT_LT(glm::length(agent.velocity()), 0.01f);
  // It faces the way it walked its last leg, from the wall's end toward the goal, and stays upright.
  EXPECT_GT(glm::dot(agent.transform().forward(), Vec3(1, 0, 0)), 0.6f);
  EXPECT_NEAR(agent.transform().forward().y, 0.f, 1e-4f);
  // And it stays put.
  Vec3 rest = agent.transform().position();
  engine().RunFor(1.0);
  EXPECT_LT(glm::length(agent.transform().position() - rest), 0.02f);
}

TEST_F(NavigationTest, RemainingDistanceFallsAsTheAgentWalks) {
  NavMeshAgent& agent = MakeAgent({-8, 0, 8});
  Frames(1);
  ASSERT_TRUE(agent.SetDestination({8, 0, 8}));  // clear of the wall: a straight 16 m
  EXPECT_NEAR(agent.remainingDistance(), 16.f, 0.3f);
  engine().RunFor(1.0);
  float after1 = agent.remainingDistance();
  EXPECT_LT(after1, 16.f - 2.f);
  engine().RunFor(1.0);
  EXPECT_LT(agent.remainingDistance(), after1 - 2.f);
  engine().RunFor(6.0);
  EXPECT_LT(agent.remainingDistance(), 0.05f);
}

TEST_F(NavigationTest, OffMeshDestinationGoesToTheNearestReachablePointWithAWarning) {
  NavMeshAgent& agent = MakeAgent({-8, 0, 0});
  Frames(1);
  log().Clear();
  ASSERT_TRUE(agent.SetDestination({-8, 0, 25}));  // 15 m past the floor's edge at z = 10
  ASSERT_EQ(log().Lines(LogLevel::Warning).size(), 1u);
  EXPECT_NE(log().Lines(LogLevel::Warning)[0].find("NavMeshAgent 'Enemy': destination (-8.00, 0.00, 25.00) is off the "
                                                   "navigation mesh; going to the nearest reachable point ("),
            std::string::npos)
      << log().Lines(LogLevel::Warning)[0];
  // The mesh ends an agent radius inside the floor.
  EXPECT_NEAR(agent.destination().z, 9.5f, 0.35f);
  EXPECT_NEAR(agent.destination().x, -8.f, 0.25f);
  engine().RunFor(6.0);
  EXPECT_LT(glm::length(agent.transform().position() - agent.destination()), 0.2f);
  // A target on the mesh gives no warning.
  log().Clear();
  ASSERT_TRUE(agent.SetDestination({-5, 0, 5}));
  EXPECT_TRUE(log().Lines(LogLevel::Warning).empty());
}

TEST_F(NavigationTest, DestinationOnAnotherIslandStopsAtTheReachableEdge) {
  // A platform 2 m up, 30 m away: on a mesh, but not reachable from the floor.
  AddBox(*level_, "Platform", {40, 2, 0}, {6, 1, 6});
  ASSERT_TRUE(NavMesh::Build(*level_));
  NavMeshAgent& agent = MakeAgent({-8, 0, 8});
  Frames(1);
  log().Clear();
  ASSERT_TRUE(agent.SetDestination({40, 2.5f, 0}));
  EXPECT_EQ(log().Lines(LogLevel::Warning).size(), 1u);
  // The nearest point the floor's mesh offers: its +x edge.
  EXPECT_NEAR(agent.destination().x, 9.5f, 0.3f);
  EXPECT_LT(agent.destination().y, 0.5f);
}

TEST_F(NavigationTest, AgentsOffTheMeshAndDisabledAgentsRefuseDestinations) {
  NavMeshAgent& agent = MakeAgent({0, 0, 50});  // nowhere near the floor
  Frames(1);
  EXPECT_FALSE(agent.isOnNavMesh());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "NavMeshAgent 'Enemy': (0.00, 0.00, 50.00) is not close enough to "
                                                "the navigation mesh; the agent stays off it"));
  EXPECT_FALSE(agent.SetDestination({0, 0, 8}));
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "NavMeshAgent 'Enemy': SetDestination needs an enabled agent placed on a navigation mesh"));
  // Warped onto the mesh it works; disabled it leaves the crowd.
  ASSERT_TRUE(agent.Warp({-5, 0, 5}));
  EXPECT_TRUE(agent.SetDestination({5, 0, 5}));
  agent.SetEnabled(false);
  EXPECT_FALSE(agent.isOnNavMesh());
  Vec3 p = agent.transform().position();
  engine().RunFor(0.5);
  EXPECT_EQ(agent.transform().position(), p);
  // Re-enabled, it resumes its destination.
  agent.SetEnabled(true);
  engine().RunFor(5.0);
  EXPECT_LT(agent.remainingDistance(), 0.1f);
}

TEST_F(NavigationTest, MovingTheTransformWarpsTurningItDoesNot) {
  NavMeshAgent& agent = MakeAgent({-8, 0, 8});
  Frames(1);
  agent.SetDestination({8, 0, 8});
  engine().RunFor(1.0);
  float speed = glm::length(agent.velocity());
  ASSERT_GT(speed, 2.f);
  // Somebody turns the object: the agent walks on at speed.
  agent.transform().SetRotation(math::Euler(0, 180, 0));
  Frames(1);
  EXPECT_GT(glm::length(agent.velocity()), speed * 0.9f);
  // Somebody moves it: the agent is there now, and still heads for its destination.
  agent.transform().SetPosition({-8, 0, -8});
  Frames(1);
  EXPECT_LT(glm::length(agent.transform().position() - Vec3(-8, 0, -8)), 0.2f);
  engine().RunFor(12.0);
  EXPECT_LT(agent.remainingDistance(), 0.05f);
  EXPECT_LT(glm::length(agent.transform().position() - Vec3(8, 0, 8)), 0.2f);
}

TEST_F(NavigationTest, StoppedAgentHoldsAndResumes) {
  NavMeshAgent& agent = MakeAgent({-8, 0, 8});
  Frames(1);
  agent.SetDestination({8, 0, 8});
  engine().RunFor(1.0);
  agent.SetIsStopped(true);
  engine().RunFor(1.0);
  Vec3 held = agent.transform().position();
  engine().RunFor(1.0);
  EXPECT_LT(glm::length(agent.transform().position() - held), 0.01f);
  agent.SetIsStopped(false);
  engine().RunFor(6.0);
  EXPECT_LT(agent.remainingDistance(), 0.05f);
}

TEST_F(NavigationTest, UnchangedLevelReusesItsBuildAndBodiesAreNotObstacles) {
  NavigationWorld& w = NavigationWorld::Get();
  EXPECT_EQ(w.buildCount(), 1);
  ASSERT_TRUE(NavMesh::Build(*level_));
  EXPECT_EQ(w.buildCount(), 1);
  EXPECT_EQ(w.reuseCount(), 1);
  int polys = NavMesh::Current()->polygonCount();
  // A body (a character, a dropped gun) is not level geometry: same mesh.
  SceneObject& crate = AddBox(*level_, "Crate", {5, 0.5f, 5}, Vec3(1));
  crate.AddComponent<Rigidbody>();
  ASSERT_TRUE(NavMesh::Build(*level_));
  EXPECT_EQ(w.reuseCount(), 2);
  // A new static box is: a fresh build, with more polygons round it.
  AddBox(*level_, "Pillar", {-5, 1, -5}, {1, 2, 1});
  ASSERT_TRUE(NavMesh::Build(*level_));
  EXPECT_EQ(w.buildCount(), 2);
  EXPECT_GT(NavMesh::Current()->polygonCount(), polys);
  // Path queries see the pillar.
  std::vector<Vec3> path = NavMesh::Current()->FindPath({-8, 0, -5}, {-2, 0, -5});
  EXPECT_GT(path.size(), 2u);
}

TEST_F(NavigationTest, ALevelStillBeingBuiltGivesTheSameMesh) {
  // The same level as a detached hierarchy (as the content loader builds it, before any lifecycle).
  auto detached = std::make_unique<SceneObject>("Level");
  for (auto [name, pos, size] : {std::tuple{"Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20)},
                                 std::tuple{"Wall", Vec3(0, 1, 0), Vec3(1, 2, 12)}}) {
    SceneObject& o = detached->CreateChild(name);
    o.transform().SetPosition(pos);
    o.AddComponent<BoxCollider>().SetSize(size);
  }
  NavMeshGeometry live = NavMeshGeometry::Collect(*level_);
  NavMeshGeometry built = NavMeshGeometry::Collect(*detached);
  EXPECT_EQ(built.triangleCount(), 24);
  EXPECT_EQ(built.Hash(), live.Hash());
}

TEST_F(NavigationTest, LevelWithoutFloorKeepsThePreviousMesh) {
  NavMesh* before = NavMesh::Current();
  SceneObject& empty = engine().CreateObject("Empty");
  EXPECT_FALSE(NavMesh::Build(empty));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "NavMesh: cannot build the navigation mesh of 'Empty': no static geometry"));
  EXPECT_EQ(NavMesh::Current(), before);
  Vec3 on;
  EXPECT_TRUE(NavMesh::SamplePosition({3, 0.3f, 3}, on, 1.f));
  EXPECT_FALSE(NavMesh::SamplePosition({3, 0.3f, 30}, on, 1.f));
}

}  // namespace
}  // namespace engine::testing

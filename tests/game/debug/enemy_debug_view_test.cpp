/*
 * Runs the enemy debug view over enemies built by the shared fixture and reads back the line
 * points and label text it leaves in its marks. One test shows the view from the start and checks
 * the drawn geometry against the enemy's own config, eye and waypoints, then follows the marks
 * through waiting, patrolling and firing. The other starts hidden and drives the view with raised
 * key presses. In both, frames must run after the view is created or first shown before its marks
 * are read.
 */
#include "game/debug/enemy_debug_view.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/key_presses.hpp"
#include "engine/render/camera.hpp"
#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::EnemyDebugView;

class EnemyDebugViewTest : public EnemyWorldTest {
 protected:
  void SetUp() override {
    EnemyWorldTest::SetUp();
    engine::SceneObject& cam = engine().CreateObject("Camera");
    cam.transform().SetPosition({0.f, 12.f, -14.f});
    cam.transform().LookAt(Vec3(0.f, 0.f, 0.f));
    cam.AddComponent<engine::Camera>();
  }
  // The start flag is static, so it outlives a test; resetting it lets the hidden-start test hold
  // in whichever order the tests run.
  void TearDown() override { EnemyDebugView::ShowAtStart(false); }

  EnemyDebugView& MakeView() { return engine().CreateObject("EnemyDebugView").AddComponent<EnemyDebugView>(); }
  // Distance on the ground plane: height is dropped, so a mark drawn above or below its target
  // still matches.
  static float Flat(const Vec3& a, const Vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
};

TEST_F(EnemyDebugViewTest, ShownItDrawsEachEnemysConeHearingRouteHeadingAndState) {
  BuildNavigation();
  game::PatrolData route;
  route.isPatrol = true;
  route.points = {{engine::Ref<engine::Transform>(&Point({4.f, 0.f, 4.f})), 1.f},
                  {engine::Ref<engine::Transform>(&Point({-4.f, 0.f, 4.f})), 1.f},
                  {engine::Ref<engine::Transform>(&Point({-4.f, 0.f, -4.f})), 1.f}};
  auto config = Config(60.f, 8.f, 1.f, 3.f, 5.f);
  EnemyParts e = MakeEnemy(EnemySpec("Walker").With(config).Route(route));
  // Set before the view is created, because the flag decides how a new view starts.
  EnemyDebugView::ShowAtStart(true);
  EnemyDebugView& view = MakeView();
  Frames(2);
  ASSERT_TRUE(view.shown());
  ASSERT_EQ(view.marks().size(), 1u);
  const EnemyDebugView::EnemyMarks& m = view.marks()[0];

  // The cone: from the eye out to the range, spanning the vision angle around the facing, and back.
  const Vec3 eye = e.enemy->VisionEye()->position();
  const auto& cone = m.cone->positions();
  // An arc of N segments has N + 1 points, and the eye opens and closes the outline: N + 3 in all.
  ASSERT_EQ(cone.size(), static_cast<std::size_t>(EnemyDebugView::CONE_SEGMENTS + 3));
  EXPECT_NEAR(glm::length(cone.front() - eye), 0.f, 1e-5f);
  EXPECT_NEAR(glm::length(cone.back() - eye), 0.f, 1e-5f);
  for (std::size_t i = 1; i + 1 < cone.size(); ++i) {
    EXPECT_NEAR(glm::length(cone[i] - eye), config->visionRange, 1e-3f);
    EXPECT_LE(engine::math::Angle(e.root->transform().forward(), cone[i] - eye), config->visionAngle * 0.5f + 0.01f);
  }
  // The first and last arc points lie a full vision angle apart; with the loop's half-angle bound,
  // this centres the cone on the facing.
  EXPECT_NEAR(engine::math::Angle(cone[1] - eye, cone[cone.size() - 2] - eye), config->visionAngle, 0.01f);
  // Hearing: a circle of its radius around the root.
  for (const Vec3& p : m.hearing->positions()) EXPECT_NEAR(Flat(p, e.root->transform().position()), 5.f, 1e-3f);
  // The route, closed, through the waypoints.
  ASSERT_EQ(m.route->positionCount(), 4);
  // Three waypoints give four positions: index 1 is the second waypoint, and index 3 repeats index
  // 0 to close the loop.
  EXPECT_NEAR(Flat(m.route->GetPosition(1), Vec3(-4.f, 0.f, 4.f)), 0.f, 1e-5f);
  EXPECT_NEAR(glm::length(m.route->GetPosition(3) - m.route->GetPosition(0)), 0.f, 1e-5f);
  EXPECT_TRUE(m.label->gameObject().activeSelf());
  // A match at position 0 tests only the prefix, leaving the rest of the label free.
  EXPECT_EQ(m.label->text().rfind("Walker: Wait 2.0s", 0), 0u) << m.label->text();

  // 2.2 s outlasts the 2.0 s wait the label showed.
  Seconds(2.2);  // patrolling: the agent heads for the first waypoint
  ASSERT_EQ(m.heading->positionCount(), 2);
  EXPECT_NEAR(Flat(m.heading->GetPosition(1), Vec3(4.f, 0.f, 4.f)), 0.f, 0.05f);

  MakeHero({0.f, 3.f, -8.f});
  e.enemy->SetFireState.Execute();
  Frames(1);
  EXPECT_EQ(m.label->text().rfind("Walker: Fire", 0), 0u) << m.label->text();
  EXPECT_EQ(m.heading->positionCount(), 0) << "the agent is off while firing";
}

TEST_F(EnemyDebugViewTest, HiddenUntilF3AndF3HidesItAgainAndMarksOfGoneEnemiesAreCleared) {
  EnemyParts a = MakeEnemy(EnemySpec("A").PerceptionOnly());
  EnemyParts b = MakeEnemy(EnemySpec("B").At(Vec3(6.f, 0.f, 0.f)).PerceptionOnly());
  EnemyDebugView& view = MakeView();
  Frames(2);
  EXPECT_FALSE(view.shown());
  EXPECT_TRUE(view.marks().empty()) << "nothing is made while hidden";

  engine::KeyPresses::Raise("F3");
  Frames(1);
  ASSERT_EQ(view.marks().size(), 2u);
  for (const auto& m : view.marks()) EXPECT_GT(m.cone->positionCount(), 0);
  EXPECT_EQ(view.marks()[1].label->text(), "B: None\nseen by 0, heard by 0") << "no state machine, so nobody evaluates";

  b.enemy->Disable();
  Frames(2);
  EXPECT_GT(view.marks()[0].cone->positionCount(), 0);
  // The entry stays in the list with its lines emptied and its label switched off, so index 1
  // still refers to B.
  EXPECT_EQ(view.marks()[1].cone->positionCount(), 0) << "an enemy gone from the registry leaves no marks";
  EXPECT_FALSE(view.marks()[1].label->gameObject().activeSelf());

  engine::KeyPresses::Raise("G");
  EXPECT_TRUE(view.shown()) << "other keys do nothing";
  engine::KeyPresses::Raise("F3");
  EXPECT_FALSE(view.shown());
  // No frame runs after the key press, so hiding has to clear the marks at once.
  for (const auto& m : view.marks()) {
    EXPECT_EQ(m.cone->positionCount(), 0);
    EXPECT_EQ(m.hearing->positionCount(), 0);
    EXPECT_FALSE(m.label->gameObject().activeSelf());
  }
  (void)a;
}

}  // namespace
}  // namespace gametest

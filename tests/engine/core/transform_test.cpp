/*
 * Exercises the rotation helpers in math and the Transform hierarchy against hand-worked numbers.
 * The tests build small parent and child chains through engine(), write a local or world placement
 * at one level, and read the result at another. Later tests cover re-parenting, the full world
 * matrix, the version counter that lets a reader notice a move made further up the chain, and
 * sibling order. A version is compared only for inequality, so no test depends on how far it
 * advances. Where a version is taken relative to a placement read matters, since the two version
 * tests differ mainly in that order.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

// Absolute tolerance per component, loose enough for float error at the coordinates used here,
// which stay around 10 or below.
constexpr float kTol = 1e-4f;

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, kTol) << what;
  EXPECT_NEAR(a.y, b.y, kTol) << what;
  EXPECT_NEAR(a.z, b.z, kTol) << what;
}
// Lets callers pass a label joined at run time. A string literal still picks the const char*
// overload as the exact match.
void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what) { ExpectNear(a, b, what.c_str()); }

// Inside namespace engine, testing::EngineTest names engine::testing, not GoogleTest's own
// namespace, which would need a leading ::.
class TransformTest : public testing::EngineTest {};

TEST_F(TransformTest, AxesFollowTheWorldConventions) {
  // Heading 0 looks along +z, 90 along +x; positive pitch looks down.
  ExpectNear(math::Euler(0, 90, 0) * math::kForward, {1, 0, 0}, "yaw 90");
  ExpectNear(math::Euler(90, 0, 0) * math::kForward, {0, -1, 0}, "pitch 90");
  ExpectNear(math::Euler(0, 0, 90) * math::kRight, {0, 1, 0}, "roll 90");
  // Roll first, then pitch, then yaw.
  Quat q = math::Euler(30, 40, 50);
  // Quaternion products apply from right to left, so the roll about forward stands last.
  Quat manual = math::AngleAxis(40, math::kUp) * math::AngleAxis(30, math::kRight) * math::AngleAxis(50, math::kForward);
  // q and -q are the same rotation, so a dot product of -1 is as good a match as 1.
  EXPECT_NEAR(std::abs(glm::dot(q, manual)), 1.f, kTol);
  ExpectNear(math::LookRotation({1, 0, 1}) * math::kForward, glm::normalize(Vec3(1, 0, 1)), "look rotation");
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  // Rows: ordinary angles, negative angles folded into [0, 360), and gimbal lock at pitch 90.
  struct Row {
    // The second row adds 360 to each angle, so -10 becomes 350. At pitch 90, yaw and roll turn
    // about the same line and only their combination is defined; the last row expects all of it in
    // yaw, with roll 0.
    Vec3 in, out;
  } rows[] = {{{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}}, {{90, 45, 0}, {90, 45, 0}}};
  for (const Row& r : rows) ExpectNear(math::EulerAngles(math::Euler(r.in)), r.out, "euler");
}

TEST_F(TransformTest, WorldAndLocalRoundTripUnderRotatedScaledParents) {
  SceneObject& a = engine().CreateObject("a");
  a.transform().SetLocalPosition({1, 2, 3});
  a.transform().SetLocalRotation(math::Euler(0, 90, 0));
  a.transform().SetLocalScale({2, 2, 2});
  SceneObject& b = a.CreateChild("b");
  b.transform().SetLocalPosition({1, 0, 0});
  // Child at local +x of a parent yawed 90 and scaled 2: world offset (0, 0, -2).
  ExpectNear(b.transform().position(), {1, 2, 1}, "child world position");
  ExpectNear(b.transform().forward(), {1, 0, 0}, "inherited rotation");

  // The offset from a is (4, 3, 2). Undoing the yaw gives (-2, 3, 4) and undoing the scale gives
  // local (-1, 1.5, 2), which the next checks map both ways.
  b.transform().SetPosition({5, 5, 5});
  ExpectNear(b.transform().position(), {5, 5, 5}, "set world position");
  ExpectNear(a.transform().TransformPoint(b.transform().localPosition()), {5, 5, 5}, "point round trip");
  ExpectNear(a.transform().InverseTransformPoint({5, 5, 5}), b.transform().localPosition(), "inverse point");
  ExpectNear(a.transform().InverseTransformDirection(a.transform().TransformDirection({0, 0, 1})), {0, 0, 1},
             "direction round trip");
  ExpectNear(a.transform().TransformVector({1, 0, 0}), {0, 0, -2}, "vectors carry scale");

  b.transform().SetRotation(math::Euler(0, 0, 0));
  ExpectNear(b.transform().forward(), {0, 0, 1}, "set world rotation");
  // The parent's yaw of 90 has to be cancelled by -90, which reads back as 270.
  ExpectNear(b.transform().localEulerAngles(), {0, 270, 0}, "local rotation compensates the parent");
}

TEST_F(TransformTest, ReparentingKeepsOrReplacesTheWorldPlacement) {
  SceneObject& p = engine().CreateObject("p");
  p.transform().SetPosition({10, 0, 0});
  p.transform().SetRotation(math::Euler(0, 90, 0));
  SceneObject& c = engine().CreateObject("c");
  c.transform().SetPosition({1, 1, 1});

  // Keeping the world place rewrites the local one: the offset (-9, 1, 1) seen from a parent yawed
  // 90 is (-1, 1, -9).
  c.transform().SetParent(&p.transform(), true);
  ExpectNear(c.transform().position(), {1, 1, 1}, "world kept");
  EXPECT_EQ(c.parent(), &p);
  EXPECT_EQ(engine().activeScene().rootCount(), 1);

  // Without keeping the world place the local numbers stay, so c jumps to (-1, 1, -9) in the world
  // and counts as a root again.
  c.transform().SetParent(nullptr, false);
  ExpectNear(c.transform().position(), c.transform().localPosition(), "local kept, now world");
  EXPECT_EQ(engine().activeScene().rootCount(), 2);

  c.transform().SetParent(&p.transform(), false);
  ExpectNear(c.transform().position(), p.transform().TransformPoint(c.transform().localPosition()), "local kept");
}

// Re-parenting with the world placement kept, between every kind of chain: the scene's top, a chain
// at the origin (where local and world placement are the same numbers, which takes a shortcut), and
// placed chains (moved, turned, scaled, or a child of such).
TEST_F(TransformTest, ReparentingKeepsTheWorldPlacementFromAndToEveryKindOfChain) {
  SceneObject& origin = engine().CreateObject("origin");
  SceneObject& underOrigin = origin.CreateChild("underOrigin");
  SceneObject& placed = engine().CreateObject("placed");
  placed.transform().SetPosition({4, -1, 2});
  placed.transform().SetRotation(math::Euler(20, 90, 0));
  placed.transform().SetLocalScale({2, 2, 2});
  SceneObject& underPlaced = placed.CreateChild("underPlaced");
  underPlaced.transform().SetLocalPosition({0, 3, 0});
  SceneObject& scaledOnly = engine().CreateObject("scaledOnly");
  scaledOnly.transform().SetLocalScale({1, 1, 0.5f});
  // nullptr stands for the scene's top. Six entries give 30 ordered pairs once equal ends are
  // skipped.
  const std::vector<SceneObject*> parents = {nullptr, &origin, &underOrigin, &placed, &underPlaced, &scaledOnly};
  auto name = [](SceneObject* o) { return o ? o->GetName() : std::string("top"); };

  for (SceneObject* from : parents) {
    for (SceneObject* to : parents) {
      if (from == to) continue;
      SceneObject& c = from ? from->CreateChild("c") : engine().CreateObject("c");
      // The grandchild shows whether the move also reaches placements below the re-parented
      // object.
      c.CreateChild("g").transform().SetLocalPosition({0, 0, 1});
      c.transform().SetPosition({1, 2, 3});
      c.transform().SetRotation(math::Euler(0, 30, 10));
      // Copies taken before the move serve as the expectation, because the starting scale depends
      // on the parent: under placed, c inherits scale 2 and must still show 2 after moving to the
      // top.
      const Vec3 position = c.transform().position();
      const Quat rotation = c.transform().rotation();
      const Vec3 scale = c.transform().lossyScale();
      const Vec3 child = c.GetChild(0).transform().position();
      const std::string what = name(from) + " -> " + name(to);

      c.SetParent(to, true);
      EXPECT_EQ(c.parent(), to) << what;
      ExpectNear(c.transform().position(), position, what + ": position");
      EXPECT_LT(math::Angle(c.transform().rotation(), rotation), 1e-3f) << what;
      // Scale (and with it the child's place) comes through only where no parent's scale skews the
      // turned object: uniform scales, or none.
      if (from != &scaledOnly && to != &scaledOnly) {
        ExpectNear(c.transform().lossyScale(), scale, what + ": scale");
        ExpectNear(c.GetChild(0).transform().position(), child, what + ": child");
      }
      // Removed before the next pair, so the shared parents do not collect leftovers.
      Engine::DestroyNow(c);
    }
  }
}

TEST_F(TransformTest, TheWorldMatrixIsTranslationTimesRotationTimesScale) {
  SceneObject& p = engine().CreateObject("p");
  p.transform().SetLocalPosition({1, -2, 3});
  p.transform().SetLocalRotation(math::Euler(15, 40, -70));
  // Uneven scale above a turned child shears the result. Position, rotation and scale alone cannot
  // express that, so the whole matrix is compared.
  p.transform().SetLocalScale({0.5f, 2, 3});
  SceneObject& c = p.CreateChild("c");
  c.transform().SetLocalPosition({-4, 0.25f, 9});
  c.transform().SetLocalRotation(math::Euler(-5, 170, 30));
  c.transform().SetLocalScale({1, 1.5f, 0.75f});
  auto trs = [](const Transform& t) {
    return glm::translate(Mat4(1.f), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
           glm::scale(Mat4(1.f), t.localScale());
  };
  // The parent's matrix stands on the left because points are column vectors: the child's
  // placement applies first.
  const Mat4 expected = trs(p.transform()) * trs(c.transform());
  const Mat4& world = c.transform().localToWorldMatrix();
  // glm indexes a matrix by column first, then row.
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(world[col][row], expected[col][row], 1e-5f) << col << "," << row;
}

TEST_F(TransformTest, DescendantsSeeEveryAncestorMoveThroughTheirVersion) {
  SceneObject& p = engine().CreateObject("p");
  SceneObject& c = p.CreateChild("c");
  SceneObject& g = c.CreateChild("g");
  g.transform().SetLocalPosition({0, 0, 1});
  // A reader (the physics adapter) remembers the version with the placement it read.
  unsigned seen = g.transform().version();
  // The result is dropped on purpose; the read itself brings the placement up to date before the
  // ancestor moves.
  g.transform().position();
  p.transform().SetPosition({1, 0, 0});
  EXPECT_NE(g.transform().version(), seen) << "a move of an ancestor after the read shows";
  // Two moves without a read in between: the version has moved on once, and the placement is exact.
  c.transform().SetLocalPosition({0, 2, 0});
  p.transform().SetPosition({3, 0, 0});
  EXPECT_NE(g.transform().version(), seen);
  ExpectNear(g.transform().position(), {3, 2, 1}, "placement after unread moves");
  // Taken afresh, since comparing with the older value would pass even if the next move went
  // unnoticed.
  seen = g.transform().version();
  p.transform().SetPosition({4, 0, 0});
  EXPECT_NE(g.transform().version(), seen) << "read again, so the next move shows again";
  ExpectNear(g.transform().position(), {4, 2, 1}, "placement");
}

TEST_F(TransformTest, AVersionTakenWithoutReadingThePlacementStillSeesTheNextAncestorMove) {
  SceneObject& p = engine().CreateObject("p");
  SceneObject& c = p.CreateChild("c");
  SceneObject& g = c.CreateChild("g");
  // Every placement in the chain is stale (never read) when the reader takes the versions.
  c.transform().SetLocalPosition({0, 1, 0});
  unsigned seenC = c.transform().version();
  unsigned seenG = g.transform().version();
  p.transform().SetPosition({2, 0, 0});
  EXPECT_NE(c.transform().version(), seenC) << "child";
  EXPECT_NE(g.transform().version(), seenG) << "grandchild";
  ExpectNear(g.transform().position(), {2, 1, 0}, "placement");
}

TEST_F(TransformTest, AReplacedTransformStillMovesItsChildrenAndBumpsTheirVersions) {
  SceneObject& p = engine().CreateObject("p");
  SceneObject& c = p.CreateChild("c");
  c.transform().SetLocalPosition({0, 1, 0});
  p.transform().SetPosition({1, 0, 0});
  ExpectNear(c.transform().position(), {1, 1, 0}, "before");
  unsigned seenP = p.transform().version();
  unsigned seenC = c.transform().version();
  // Ownership of the new Transform passes to p. The test goes on through the returned reference
  // and keeps none to the old one.
  Transform& replaced = p.ReplaceTransform(std::make_unique<Transform>());
  replaced.SetPosition({5, 0, 0});
  ExpectNear(c.transform().position(), {5, 1, 0}, "the child follows the new transform");
  EXPECT_NE(c.transform().version(), seenC);
  // A counter that started over with the new object could land on the remembered value and hide
  // the swap.
  EXPECT_NE(replaced.version(), seenP) << "a new transform is a change for whoever watched the old one";
}

TEST_F(TransformTest, SiblingOrderAndLookAt) {
  SceneObject& p = engine().CreateObject("p");
  SceneObject& a = p.CreateChild("a");
  SceneObject& b = p.CreateChild("b");
  SceneObject& c = p.CreateChild("c");
  // The order a, b, c becomes c, a, b; sending a to the end then gives c, b, a.
  c.SetSiblingIndex(0);
  EXPECT_EQ(&p.GetChild(0), &c);
  EXPECT_EQ(a.GetSiblingIndex(), 1);
  a.transform().SetAsLastSibling();
  EXPECT_EQ(&p.GetChild(2), &a);
  EXPECT_EQ(&p.GetChild(1), &b);
  EXPECT_THROW(p.GetChild(3), std::out_of_range);

  b.transform().SetPosition({0, 0, 0});
  b.transform().LookAt(Vec3(0, 0, -5));
  ExpectNear(b.transform().forward(), {0, 0, -1}, "look at");
  // Pitching over by 180 would also face -z but leave up pointing down, so this check tells the
  // two apart.
  ExpectNear(b.transform().up(), {0, 1, 0}, "up kept");
}

}  // namespace
}  // namespace engine

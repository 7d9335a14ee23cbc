// The shot and its arrival, through real drags: the release fires the rope, the rope's arrival makes
// the hero jump to the perch with that perch's jump, the tip's arrival grabs an enemy, and a bullet
// makes the hero a ragdoll that falls and comes to rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/spring_joint.hpp"
#include "engine/pool/object_pool.hpp"
#include "engine/render/line_renderer.hpp"
#include "framework/modules/pool/m_pool.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/rope/grappling_rope.hpp"
#include "game/rope/sucker.hpp"
#include "game/ui/uiw_round_end.hpp"
#include "tests/game/gameplay/hero_game.hpp"

namespace gametest {
namespace {

using engine::Vec3;
namespace math = engine::math;

// How far the line's points stray from the straight line between its ends.
float Waviness(const engine::LineRenderer& line) {
  const Vec3 a = line.GetPosition(0), b = line.GetPosition(line.positionCount() - 1);
  float most = 0.f;
  for (const Vec3& p : line.positions()) most = std::max(most, glm::length(glm::cross(p - a, math::SafeNormalize(b - a))));
  return most;
}

TEST_F(HeroGame, ReleasingFiresTheRopeAndItsArrivalJumpsTheHeroToThePerch) {
  game::VuvovuVavPlacement& low = Perch("PerchLow");
  std::vector<std::string> jumps;
  engine::SubscriptionBag bag;
  // Heard after the control system's handler: the jump's trigger is set, not yet taken by the pose.
  bag += shooting().OnPlacementHooked.Subscribe([&](const engine::Ref<game::VuvovuVavPlacement>& p) {
    jumps.push_back(p->gameObject().GetName());
    EXPECT_TRUE(animator().IsTriggerSet("TopJump"));
    EXPECT_FALSE(animator().IsTriggerSet("BottomJump"));
  });
  AimAt(low.transform().position());
  Release();
  const double shotAt = engine::Time::time();
  EXPECT_TRUE(control().IsBlockInput.Value());
  EXPECT_FALSE(camera().IsBlockControl()) << "drags no longer orbit while the shot is under way";
  game::GrapplingRope* rope = shooting().CurrentRope.Get();
  ASSERT_NE(rope, nullptr);
  EXPECT_EQ(rope->gameObject().parent(), &world_->CurrentLevel.Value()->gameObject());
  EXPECT_EQ(animator().GetLayerWeight(1), 1.f);
  Frames(1);
  ASSERT_EQ(rope->line()->positionCount(), core().ropeQuality + 1);
  EXPECT_GT(Waviness(*rope->line()), 0.01f) << "the spring's kick waves the rope from its first frame";

  const float flight = glm::length(low.GetDefaultVuvovuvavPosition() - shooting().FirePoint()->position()) / core().ropeShootSpeed;
  ASSERT_TRUE(RunUntil([&] { return !jumps.empty(); }, 2.0));
  EXPECT_NEAR(engine::Time::time() - shotAt, flight, 0.05);
  EXPECT_EQ(jumps, std::vector<std::string>{"PerchLow"});
  Seconds(core().delayForJump + 0.05);
  EXPECT_EQ(control().CurrentPlacement.Get(), &low) << "the perch is the hero's from the take-off";
  Seconds(core().jumpDuration);
  EXPECT_LT(glm::length(hero()->transform().position() - low.GetDefaultVuvovuvavPosition()), 0.05f);
  EXPECT_FALSE(shooting().CurrentRope) << "the rope went at the landing";
  EXPECT_TRUE(control().IsBlockInput.Value()) << "the hero and the camera turn first";
  ASSERT_TRUE(RunUntil([&] { return !control().IsBlockInput.Value(); }, core().playerAndCamRotateDurationAfterJump + 0.1));
  EXPECT_NEAR(camera().OrbitAngles().x, 30.f, 0.01f);
  EXPECT_NEAR(math::DeltaAngle(camera().OrbitAngles().y, low.GetDefaultVuvovuvavRotation().y), 0.f, 0.5f);
  EXPECT_LT(math::Angle(hero()->transform().rotation(), math::Euler(low.GetDefaultVuvovuvavRotation())), 0.5f);
}

TEST_F(HeroGame, AHangingPerchGetsTheBottomJump) {
  game::VuvovuVavPlacement& beam = Perch("PerchBeam");
  bool bottom = false;
  engine::SubscriptionBag bag;
  bag += shooting().OnPlacementHooked.Subscribe([&](const engine::Ref<game::VuvovuVavPlacement>&) {
    bottom = animator().IsTriggerSet("BottomJump") && !animator().IsTriggerSet("TopJump");
  });
  AimAt(beam.transform().position());
  ASSERT_TRUE(control().LastHit.transform);
  ASSERT_EQ(control().LastHit.transform->gameObject().GetName(), "PerchBeam");
  Release();
  ASSERT_TRUE(RunUntil([&] { return control().CurrentPlacement.Get() == &beam && !control().IsBlockInput.Value(); }, 4.0));
  EXPECT_TRUE(bottom);
  EXPECT_LT(glm::length(hero()->transform().position() - beam.GetDefaultVuvovuvavPosition()), 0.05f);
}

// A shot at nothing and a shot at the hero's own perch free the input at once and launch nothing.
TEST_F(HeroGame, AShotAtNothingOrAtTheOwnPerchLaunchesNothing) {
  BeginDrag();
  DragTo({-30.f, camera().OrbitAngles().y + 180.f});
  Frames(2);
  ASSERT_FALSE(control().LastHit.transform);
  Release();
  EXPECT_FALSE(control().IsBlockInput.Value());
  EXPECT_FALSE(shooting().CurrentRope);

  engine::RaycastHit own;
  own.transform = engine::Ref<engine::Transform>(&Perch("PerchStart").transform());
  control().ShootHit.Execute(own);
  EXPECT_FALSE(control().IsBlockInput.Value());
  EXPECT_FALSE(shooting().CurrentRope);
}

// The tip flies to the enemy; the enemy dies, is pulled to the hero's perch and left hanging there on a
// web; the input is free again once the pull ends.
TEST_F(HeroGame, AimingAtAnEnemyAndReleasingGrabsIt) {
  engine::SceneObject& sentry = Find("SentryB");
  auto* enemy = sentry.GetComponent<game::CEnemy>();
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(enemy->Ragdoll(), nullptr);
  engine::Rigidbody* head = enemy->Ragdoll()->Head();
  ASSERT_NE(head, nullptr);
  AimFromBelow(head->transform().position() - Vec3(0.f, 0.5f, 0.f));
  ASSERT_TRUE(control().LastHit.transform);
  ASSERT_TRUE(control().LastHit.transform->gameObject().CompareTag("Enemy"));
  EXPECT_EQ(camera().LookAtObject(), &head->transform()) << "the assist locks onto the enemy's head";
  EXPECT_TRUE(aimMarker()->GetBool("HitEnemy"));
  Frames(20);
  EXPECT_NEAR(control().AimHitObjRenderer->material()->GetFloat("_Outline"), 2.f, 0.05f);
  Release();

  ASSERT_NE(shooting().Sucker.Get(), nullptr) << "the tip flies from the pool";
  game::Sucker* tip = shooting().Sucker.Get();
  EXPECT_FALSE(shooting().ShootDisposable.IsEmpty());
  Frames(2);
  EXPECT_LT(tip->SkinnedMesh()->GetBlendShapeWeight(0), 100.f) << "the cup opens in flight";
  ASSERT_TRUE(RunUntil([&] { return enemy->IsDie.Value(); }, 2.0));
  EXPECT_FALSE(shooting().Sucker) << "back in the pool";
  EXPECT_FALSE(tip->gameObject().activeSelf());
  EXPECT_EQ(tip->SkinnedMesh()->GetBlendShapeWeight(0), tip->DefaultValue());

  const Vec3 grapple = control().CurrentPlacement->GetClosestPoint(head->transform().position());
  ASSERT_TRUE(RunUntil([&] { return !control().IsBlockInput.Value(); }, core().grapEnemyDuration + 0.5));
  EXPECT_FALSE(shooting().CurrentRope);
  game::GrapplingRope* web = nullptr;
  for (auto* r : world_->CurrentLevel.Value()->gameObject().GetComponentsInChildren<game::GrapplingRope>())
    if (r->asSpring()) web = r;
  ASSERT_NE(web, nullptr) << "a web holds the enemy";
  engine::SpringJoint* spring = nullptr;
  for (const auto& b : enemy->Ragdoll()->Rigidbodies())
    if (auto* s = b->gameObject().GetComponent<engine::SpringJoint>()) spring = s;
  ASSERT_NE(spring, nullptr);
  EXPECT_LT(glm::length(spring->connectedAnchor() - grapple), 0.1f);
  Seconds(3.0);
  EXPECT_LT(glm::length(spring->WorldAnchor() - spring->WorldConnectedAnchor()), 1.f) << "it hangs from the perch";
  EXPECT_EQ(web->line()->positionCount(), 2);
}

// A real bullet of a sentry's gun touches the hero: he goes limp, the round is lost, and his bones fall
// and come to rest on the floor.
TEST_F(HeroGame, ABulletMakesTheHeroARagdollThatFallsAndRests) {
  int lost = 0;
  engine::SubscriptionBag bag;
  bag += game_->LoseConditionReached.Subscribe([&] { ++lost; });
  auto* weapon = Find("SentryA").GetComponentInChildren<game::CEnemyWeapon>();
  ASSERT_NE(weapon, nullptr);
  game::CCharacterRagdoll& ragdoll = *hero()->Ragdoll.Get();
  weapon->Shoot.Execute(ragdoll.Head()->transform().position());
  ASSERT_TRUE(RunUntil([&] { return hero()->IsDied.Value(); }, 5.0));
  EXPECT_FALSE(animator().enabled());
  EXPECT_TRUE(ragdoll.RagdollIsEnabled.Value());
  EXPECT_TRUE(control().IsBlockInput.Value());
  for (const auto& b : ragdoll.Rigidbodies()) EXPECT_FALSE(b->isKinematic());
  Seconds(6.0);
  EXPECT_EQ(lost, 1);
  for (const auto& b : ragdoll.Rigidbodies()) {
    SCOPED_TRACE(b->gameObject().GetName());
    EXPECT_LT(b->transform().position().y, 1.f) << "off the pillar, down on the floor";
    EXPECT_GT(b->transform().position().y, -0.05f) << "not through it";
    EXPECT_LT(glm::length(b->velocity()), 0.2f) << "at rest";
  }
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// Flights last distance over ropeShootSpeed: a perch's arrival comes from a timer of that length; a
// tip arrives in the first frame whose elapsed time reaches it, and the arrival is announced one frame
// later, as the flight's check fails.
TEST_F(HeroGame, FlightsTakeTheirDistanceOverTheRopeSpeed) {
  corvane::Managers::Resolve<game::MConfig>()->Core()->ropeShootSpeed = 12.f;
  game::VuvovuVavPlacement& low = Perch("PerchLow");
  int hookedFrame = -1;
  engine::SubscriptionBag bag;
  bag += shooting().OnPlacementHooked.Subscribe([&](const engine::Ref<game::VuvovuVavPlacement>&) { hookedFrame = engine::Time::frameCount(); });
  AimAt(low.transform().position());
  const float d = glm::length(low.GetDefaultVuvovuvavPosition() - shooting().FirePoint()->position()) / 12.f;
  Release();
  const int shotFrame = engine::Time::frameCount();
  ASSERT_TRUE(RunUntil([&] { return hookedFrame >= 0; }, 3.0));
  EXPECT_NEAR((hookedFrame - shotFrame) / 60.0, d, 1.5 / 60.0);
  ASSERT_TRUE(RunUntil([&] { return !control().IsBlockInput.Value(); }, 3.0));

  auto* enemy = Find("SentryB").GetComponent<game::CEnemy>();
  engine::Rigidbody* head = enemy->Ragdoll()->Head();
  AimFromBelow(head->transform().position() - Vec3(0.f, 0.5f, 0.f));
  ASSERT_TRUE(control().LastHit.transform);
  const Vec3 target = control().LastHit.transform->position();
  int announced = -1;
  bag += shooting().OnEnemyHooked.Subscribe([&](const engine::RaycastHit&) { announced = engine::Time::frameCount(); });
  Release();
  game::Sucker* tip = shooting().Sucker.Get();
  ASSERT_NE(tip, nullptr);
  const float flight = glm::length(target - shooting().FirePoint()->position()) / 12.f;
  const int firedAt = engine::Time::frameCount();
  int arrived = -1;
  for (int i = 0; i < 240 && announced < 0; ++i) {
    if (arrived < 0 && tip->gameObject().activeSelf() && glm::length(tip->transform().position() - target) < 1e-3f)
      arrived = engine::Time::frameCount();
    Frames(1);
  }
  ASSERT_GE(arrived, 0);
  EXPECT_NEAR((arrived - firedAt + 1) / 60.0, flight, 1.5 / 60.0) << "it flies in the shot's own frame";
  EXPECT_EQ(announced, arrived + 1);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

bool CarrierExists(game::GameApp& app) {
  bool found = false;
  for (auto* body : app.engine().activeScene().FindComponents<engine::Rigidbody>())
    found = found || body->gameObject().GetName() == "GrabCarrier";
  return found;
}

// A grab under way when its level is cleared ends with the level: the pull stops, its carrier goes,
// nothing is hung and nothing complains.
TEST_F(HeroGame, AGrabUnderWayEndsWithItsLevel) {
  engine::LogCapture log;
  auto* enemy = Find("SentryB").GetComponent<game::CEnemy>();
  AimFromBelow(enemy->Ragdoll()->Head()->transform().position() - Vec3(0.f, 0.5f, 0.f));
  Release();
  ASSERT_TRUE(RunUntil([&] { return CarrierExists(*app_); }, 3.0));
  engine::Task<> load = world_->LoadLevel();
  Frames(3);
  EXPECT_TRUE(load.IsCompletedSuccessfully());
  EXPECT_FALSE(CarrierExists(*app_)) << "gone with the level, long before the pull would have ended";
  Seconds(core().grapEnemyDuration + 0.5);
  EXPECT_FALSE(CarrierExists(*app_));
  EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
}

// Without a perch of its own (the checks refuse such a level, but a perch can go mid-round), the grabbed
// enemy hangs half a metre below the hero.
TEST_F(HeroGame, WithoutACurrentPerchTheEnemyHangsBelowTheHero) {
  auto* enemy = Find("SentryB").GetComponent<game::CEnemy>();
  AimFromBelow(enemy->Ragdoll()->Head()->transform().position() - Vec3(0.f, 0.5f, 0.f));
  Release();
  ASSERT_TRUE(RunUntil([&] { return enemy->IsDie.Value(); }, 3.0));
  control().CurrentPlacement.Reset();
  const Vec3 below = hero()->transform().position() - Vec3(0.f, 0.5f, 0.f);
  ASSERT_TRUE(RunUntil([&] { return !control().IsBlockInput.Value(); }, core().grapEnemyDuration + 1.0));
  engine::SpringJoint* spring = nullptr;
  for (const auto& b : enemy->Ragdoll()->Rigidbodies())
    if (auto* s = b->gameObject().GetComponent<engine::SpringJoint>()) spring = s;
  ASSERT_NE(spring, nullptr);
  EXPECT_LT(glm::length(spring->connectedAnchor() - below), 1e-3f);
}

}  // namespace
}  // namespace gametest

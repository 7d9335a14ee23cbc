#include "game/app_managers/m_camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/render/camera.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_player.hpp"
#include "game/systems/es_player.hpp"
#include "tests/game/support/pointer_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec2;
using engine::Vec3;
using game::MCamera;
namespace math = engine::math;

// The orbit camera over a bare hero object (an entity at the origin), with the services it waits for
// and drags through the real event system and gesture manager. The config is the asset's defaults
// unless a test changes it first.
class CameraTest : public PointerTest {
 protected:
  void SetUp() override {
    config_ = std::make_shared<game::CameraConfig>();
    MakeData();
    MakeConfig();
    MakeWorld();
    game_ = &Make<game::MGame>("MGame");
    MakeInput();
    auto& cameraObject = engine().CreateObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    camera_ = &cameraObject.AddComponent<engine::Camera>();
    hero_ = &engine().CreateObject("Hero");
    hero_->AddComponent<corvane::Entity>();
  }

  // The manager with the config as the test left it; following the hero from now on.
  MCamera& Start() {
    MCamera& m = Make<MCamera>("MCamera", [&](MCamera& c) {
      c.SetConfig(config_);
      c.SetMainCamera(camera_);
      c.SetInputCamera(camera_);
    });
    Frames(1);
    EXPECT_EQ(corvane::Managers::Resolve<MCamera>(), &m);
    m.InitFocusTarget(*hero_->GetComponent<corvane::Entity>());
    return m;
  }

  engine::Transform& cam() { return camera_->transform(); }
  // Where the orbit alone puts the camera for the current angles and orbit point.
  Vec3 OrbitPosition(const MCamera& m) const {
    const Vec3 dir = math::Euler(m.OrbitAngles().x, m.OrbitAngles().y, 0.f) * math::kForward;
    return m.FocusPoint() - dir * config_->distance + math::kUp * config_->offsetY;
  }
  // A viewport delta of `by` per frame for `frames` frames of an ongoing drag.
  void DragViewport(Vec2 by, int frames) {
    for (int i = 0; i < frames; ++i) MoveBy({by.x * kWidth, by.y * kHeight});
  }

  std::shared_ptr<game::CameraConfig> config_;
  game::MGame* game_ = nullptr;
  engine::Camera* camera_ = nullptr;
  engine::SceneObject* hero_ = nullptr;
};

TEST_F(CameraTest, WithoutACameraOrAConfigTheManagerNeverRegisters) {
  for (bool withCamera : {false, true}) {
    SCOPED_TRACE(withCamera);
    log().Clear();
    auto& m = Make<MCamera>("Broken" + std::to_string(withCamera), [&](MCamera& c) {
      if (withCamera) c.SetMainCamera(camera_);
      else c.SetConfig(config_);
    });
    Frames(1);
    EXPECT_EQ(corvane::Managers::Resolve<MCamera>(), nullptr);
    ASSERT_EQ(log().Lines(engine::LogLevel::Error).size(), 1u);
    EXPECT_NE(log().Lines(engine::LogLevel::Error)[0].find("Main camera or config is not stated."), std::string::npos);
    engine::Engine::DestroyNow(m.gameObject());
  }
}

// A drag turns the orbit by delta x sensitivity x speed x frame time while the hero's input is free,
// sideways into yaw and upwards into a lower pitch; the camera sits on the orbit.
TEST_F(CameraTest, ADragOrbitsTheCameraOnlyWhileControlIsAllowed) {
  MCamera& m = Start();
  m.SetIsBlockControl(true);
  BeginDrag(Centre());
  const Vec2 start = m.OrbitAngles();
  DragViewport({0.1f, 0.f}, 10);  // each frame: 0.1 x 10 x 90 x 1/60 = 1.5 degrees
  EXPECT_NEAR(m.OrbitAngles().y - start.y, 15.f, 0.05f);
  EXPECT_NEAR(m.OrbitAngles().x, start.x, 1e-4f);
  DragViewport({0.f, 0.05f}, 10);  // upwards: 0.75 degrees less pitch a frame
  EXPECT_NEAR(m.OrbitAngles().x, start.x - 7.5f, 0.05f);
  EXPECT_NEAR(glm::length(cam().position() - OrbitPosition(m)), 0.f, 1e-3f);
  EXPECT_NEAR(math::Angle(cam().rotation(), math::Euler(m.OrbitAngles().x, m.OrbitAngles().y, 0.f)), 0.f, 0.01f);

  m.SetIsBlockControl(false);
  const Vec2 held = m.OrbitAngles();
  DragViewport({0.1f, 0.1f}, 10);
  EXPECT_EQ(m.OrbitAngles(), held) << "the hero's input is blocked: the drag does not orbit";
  Release();
}

TEST_F(CameraTest, PitchIsClampedAndYawWrapsOnce) {
  MCamera& m = Start();
  m.SetIsBlockControl(true);
  BeginDrag(Centre());
  DragViewport({0.f, -0.25f}, 4);  // down: 3.75 degrees more pitch a frame, past the 45 limit at once
  EXPECT_FLOAT_EQ(m.OrbitAngles().x, config_->maxVerticalAngle);
  DragViewport({-0.25f, 0.f}, 1);
  EXPECT_NEAR(m.OrbitAngles().y, 360.f - 3.75f, 1e-3f);
  Release();
}

// Deltas whose scaled components both lie within 0.1 neither turn the camera nor count as a manual
// rotation, so alignment with the hero's travel goes on.
TEST_F(CameraTest, TinyDragsDoNotRotateNorHoldOffTheAlignment) {
  config_->alignDelay = 0.5f;
  config_->focusRadius = 0.f;
  MCamera& m = Start();
  m.SetIsBlockControl(true);
  engine().RunFor(1.0);
  BeginDrag(Centre());
  const Vec2 start = m.OrbitAngles();
  for (int i = 0; i < 20; ++i) MoveBy({0.5f, 0.f});  // 0.5 px: 0.0093 x 10, under 0.1
  EXPECT_EQ(m.OrbitAngles(), start);
  hero_->transform().Translate({0.5f, 0.f, 0.f}, true);  // travel along +x: heading 90
  Frames(1);
  EXPECT_GT(m.OrbitAngles().y, start.y) << "the camera aligns, the tiny drag did not count";
  Release();
}

// Automatic alignment waits alignDelay after the last manual rotation, and needs the orbit point to
// move more than 0.01 m a frame horizontally; then it turns toward the heading (+x is 90 degrees),
// slowing within alignSmoothRange of it.
TEST_F(CameraTest, NoAlignmentWithinAlignDelayOfAManualRotationNorWhileTheHeroBarelyMoves) {
  config_->alignDelay = 1.f;
  config_->focusRadius = 0.f;
  MCamera& m = Start();
  m.SetIsBlockControl(true);
  BeginDrag(Centre());
  DragViewport({0.1f, 0.f}, 2);
  Release();
  const double rotatedAt = engine::Time::unscaledTime();
  const float yaw = m.OrbitAngles().y;
  while (engine::Time::unscaledTime() - rotatedAt < config_->alignDelay - 0.05) {
    hero_->transform().Translate({0.2f, 0.f, 0.f}, true);
    Frames(1);
    ASSERT_EQ(m.OrbitAngles().y, yaw) << "at " << engine::Time::unscaledTime() - rotatedAt << " s";
  }
  engine().RunFor(0.2);
  for (int i = 0; i < 30; ++i) {
    hero_->transform().Translate({0.0099f, 0.f, 0.f}, true);
    Frames(1);
  }
  EXPECT_EQ(m.OrbitAngles().y, yaw) << "under 0.01 m a frame is no travel";
  for (int i = 0; i < 120; ++i) {
    hero_->transform().Translate({0.3f, 0.f, 0.f}, true);
    Frames(1);
  }
  EXPECT_GT(m.OrbitAngles().y, yaw);
  EXPECT_LE(m.OrbitAngles().y, 90.f);
  EXPECT_NEAR(m.OrbitAngles().y, 90.f, 10.f);
}

// The alignment step shrinks near the heading and near its opposite alike.
TEST_F(CameraTest, AHeadingAlmostOppositeIsApproachedAsSlowlyAsOneAlmostAhead) {
  config_->alignDelay = 0.f;
  config_->focusRadius = 0.f;
  MCamera& m = Start();
  auto firstStep = [&](float headingDegrees) {
    engine().RunFor(0.2);
    const float yaw = m.OrbitAngles().y;
    const float h = math::kPi * headingDegrees / 180.f;
    hero_->transform().Translate(Vec3(std::sin(h), 0.f, std::cos(h)) * 0.5f, true);
    Frames(1);
    return std::abs(math::DeltaAngle(yaw, m.OrbitAngles().y));
  };
  const float ahead = firstStep(10.f);
  hero_->transform().SetPosition(Vec3(0.f));
  Frames(2);
  // Back to yaw 0 before the second probe.
  m.LerpOrbitAngles({0.f, 0.f}, 0.05f);
  engine().RunFor(0.2);
  const float opposite = firstStep(170.f);
  EXPECT_GT(ahead, 0.f);
  EXPECT_NEAR(opposite, ahead, 0.02f);
  // Far from both (90 degrees off) the full step applies: four and a half times as large.
  m.LerpOrbitAngles({0.f, 0.f}, 0.05f);
  engine().RunFor(0.2);
  EXPECT_NEAR(firstStep(90.f), ahead * 4.5f, 0.05f);
}

TEST_F(CameraTest, TheOrbitPointLagsWithinFocusRadiusAndSitsOnTheHeroWithoutOne) {
  config_->focusRadius = 2.f;
  MCamera& m = Start();
  hero_->transform().SetPosition({0.005f, 0.f, 0.f});
  Frames(1);
  EXPECT_NEAR(m.FocusPoint().x, 0.f, 1e-6f) << "0.01 m or less: no re-centring";
  hero_->transform().SetPosition({10.f, 0.f, 0.f});
  Frames(1);
  EXPECT_NEAR(glm::length(Vec3(10.f, 0.f, 0.f) - m.FocusPoint()), 2.f, 1e-3f) << "at most focusRadius behind";
  engine().RunFor(5.0);
  EXPECT_LT(glm::length(Vec3(10.f, 0.f, 0.f) - m.FocusPoint()), 0.1f) << "re-centred by focusCentering";

  config_->focusRadius = 0.f;
  for (Vec3 p : {Vec3(3.f, 1.f, 2.f), Vec3(-4.f, 2.f, 7.f)}) {
    hero_->transform().SetPosition(p);
    Frames(1);
    EXPECT_EQ(m.FocusPoint(), p);
  }
}

// A wall between the hero and the camera: the camera stands where the near-plane box first touches it,
// on the line from the hero's own position (not the lagging orbit point) to where the orbit puts it.
TEST_F(CameraTest, AWallPullsTheCameraInFrontOfItMeasuredFromTheHerosPosition) {
  config_->focusRadius = 3.f;
  config_->focusCentering = 0.f;
  auto& wall = engine().CreateObject("Wall");
  wall.transform().SetPosition({0.f, 2.f, -3.f});  // its face toward the hero at z = -2.5
  wall.AddComponent<engine::BoxCollider>().SetSize({20.f, 20.f, 1.f});
  MCamera& m = Start();
  hero_->transform().SetPosition({0.f, 0.f, 1.5f});  // the orbit point lags 1.5 m behind
  Frames(2);
  ASSERT_NEAR(m.FocusPoint().z, 0.f, 1e-4f);

  const Vec3 heroAt = hero_->transform().position();
  const Vec3 dir = cam().forward();
  const Vec3 nearOffset = dir * camera_->nearClipPlane();
  const Vec3 unobstructed = OrbitPosition(m) + nearOffset;
  const Vec3 nearCentre = cam().position() + nearOffset;
  // On the line from the hero to the unobstructed near-plane centre, short of it.
  const Vec3 along = glm::normalize(unobstructed - heroAt);
  EXPECT_LT(glm::length(glm::cross(nearCentre - heroAt, along)), 1e-3f);
  EXPECT_LT(glm::length(nearCentre - heroAt), glm::length(unobstructed - heroAt) - 0.5f);
  // The rectangle's farthest corner touches the wall's face.
  const Vec3 half = m.CameraHalfExtends();
  float deepest = 1e9f;
  for (float sx : {-1.f, 1.f})
    for (float sy : {-1.f, 1.f})
      deepest = std::min(deepest, (nearCentre + cam().right() * half.x * sx + cam().up() * half.y * sy).z);
  EXPECT_NEAR(deepest, -2.5f, 0.01f);
}

// An aim-lock target turns the camera toward it while the camera stays where it is, the hero moving
// or not.
TEST_F(CameraTest, AnAimLockTurnsTheCameraWithoutMovingIt) {
  MCamera& m = Start();
  Frames(1);
  auto& target = engine().CreateObject("Target");
  target.transform().SetPosition({6.f, 4.f, 5.f});
  m.SetLookAtObject(&target.transform());
  const Vec3 at = cam().position();
  for (int i = 0; i < 90; ++i) {
    hero_->transform().Translate({0.05f, 0.f, 0.f}, true);
    Frames(1);
    ASSERT_EQ(cam().position(), at);
  }
  EXPECT_LT(math::Angle(cam().forward(), target.transform().position() - at), 0.5f);
  // Released, the drag carries on from where the lock turned the view.
  m.SetLookAtObject(nullptr);
  m.SetIsBlockControl(true);
  const Vec3 facing = cam().forward();
  BeginDrag(Centre());
  DragViewport({0.02f, 0.f}, 10);  // 0.3 degrees of yaw a frame
  EXPECT_GT(math::Angle(cam().forward(), facing), 1.f);
  EXPECT_LT(math::Angle(cam().forward(), facing), 3.f);
  Release();
}

// A timed swing ends at pitch 30 whatever it was given, with the yaw reduced into (-180, 180], and then
// calls back once; the camera follows the swing.
TEST_F(CameraTest, ASwingEndsAtPitch30AndTheGivenYaw) {
  struct Case {
    Vec2 angles;
    float yaw;
  } cases[] = {{{80.f, 400.f}, 40.f}, {{-10.f, 270.f}, -90.f}, {{30.f, -190.f}, -190.f}, {{0.f, 180.f}, 180.f}};
  MCamera& m = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angles.y);
    EXPECT_EQ(MCamera::CorrectAnglesToLerp(c.angles), Vec2(30.f, c.yaw));
    int called = 0;
    m.LerpOrbitAngles(c.angles, 0.5f, [&] { ++called; });
    engine().RunFor(0.4);
    EXPECT_EQ(called, 0);
    engine().RunFor(0.3);
    EXPECT_EQ(called, 1);
    EXPECT_NEAR(m.OrbitAngles().x, 30.f, 1e-4f);
    EXPECT_NEAR(math::DeltaAngle(m.OrbitAngles().y, c.yaw), 0.f, 1e-3f);
    EXPECT_NEAR(math::Angle(cam().rotation(), math::Euler(30.f, c.yaw, 0.f)), 0.f, 0.01f);
  }
}

// Two swings at once: the first to end lets the camera hold, although the second still moves the angles.
TEST_F(CameraTest, TheFirstOfTwoSwingsToEndLetsTheCameraHold) {
  MCamera& m = Start();
  m.LerpOrbitAngles({0.f, 90.f}, 1.f);
  m.LerpOrbitAngles({0.f, -90.f}, 0.2f);
  engine().RunFor(0.5);
  const engine::Quat held = cam().rotation();
  engine().RunFor(0.3);
  EXPECT_EQ(cam().rotation(), held);
  EXPECT_NE(m.OrbitAngles().y, -90.f);
}

TEST_F(CameraTest, ANewLevelResetsTheAnglesAndTheRoundsEndStopsTheFollowing) {
  MCamera& m = Start();
  m.LerpOrbitAngles({0.f, 120.f}, 0.05f);
  engine().RunFor(0.2);
  ASSERT_NE(m.OrbitAngles(), Vec2(45.f, 0.f));
  Registered<game::MWorld>().LevelLoaded = true;
  EXPECT_EQ(m.OrbitAngles(), Vec2(45.f, 0.f));
  EXPECT_NEAR(math::Angle(cam().localRotation(), math::Euler(45.f, 0.f, 0.f)), 0.f, 0.01f);

  ASSERT_TRUE(m.IsFollowing());
  game_->OnRoundFinished.Execute(true);
  EXPECT_FALSE(m.IsFollowing());
  const Vec3 at = cam().position();
  hero_->transform().Translate({5.f, 0.f, 0.f}, true);
  Frames(5);
  EXPECT_EQ(cam().position(), at);
}

// InputDotZ: the direction of the last movement against the camera's forward; it decays while the
// pointer rests.
TEST_F(CameraTest, InputDotZFollowsTheDragDirectionAndDecaysAtRest) {
  MCamera& m = Start();
  m.SetLookAtObject(nullptr);
  BeginDrag(Centre());
  MoveBy({0.f, 40.f});
  const Vec3 expected = glm::normalize(Vec3(0.f, 1.f, 0.f));
  EXPECT_NEAR(m.InputDotZ(), glm::dot(expected, cam().forward()), 1e-4f);
  EXPECT_GT(m.InputDelta().y, 0.f);
  const float moving = m.InputDotZ();
  Frames(1);
  EXPECT_NEAR(m.InputDotZ(), moving * (1.f - config_->inputRotZDampSpeed / 60.f), 1e-4f);
  engine().RunFor(3.0);
  EXPECT_NEAR(m.InputDotZ(), 0.f, 1e-2f);
  Release();
}

// ESPlayer hands each hero that enters play to the level manager and the camera; the hero of a new
// level replaces the last one, which stays announced after it left.
TEST_F(CameraTest, EachHeroEnteringPlayBecomesThePlayerAndTheCamerasFocus) {
  MCamera& m = Make<MCamera>("MCamera", [&](MCamera& c) {
    c.SetConfig(config_);
    c.SetMainCamera(camera_);
    c.SetInputCamera(camera_);
  });
  auto systems = std::make_unique<engine::SceneObject>("Systems");
  systems->AddComponent<game::ESPlayer>();
  engine().activeScene().Adopt(std::move(systems));
  Frames(1);
  auto hero = [&](const std::string& name, Vec3 at) -> game::CPlayer& {
    auto object = std::make_unique<engine::SceneObject>(name);
    object->transform().SetPosition(at);
    auto& player = object->AddComponent<game::CPlayer>();
    object->AddComponent<corvane::Entity>();
    engine().activeScene().Adopt(std::move(object));
    return player;
  };
  auto& world = Registered<game::MWorld>();
  game::CPlayer& first = hero("First", {1.f, 0.f, 0.f});
  EXPECT_EQ(world.Player.Value().Get(), nullptr) << "it enters at the end of its first frame";
  Frames(1);
  EXPECT_EQ(world.Player.Value().Get(), &first);
  EXPECT_EQ(m.FocusPoint(), Vec3(1.f, 0.f, 0.f));
  game::CPlayer& second = hero("Second", {-4.f, 2.f, 0.f});
  Frames(1);
  EXPECT_EQ(world.Player.Value().Get(), &second);
  engine().RunFor(3.0);
  EXPECT_LT(glm::length(m.FocusPoint() - Vec3(-4.f, 2.f, 0.f)), 0.5f) << "the camera follows the new hero";
  engine::Engine::Destroy(second.gameObject());
  Frames(1);
  EXPECT_EQ(world.Player.Value().Get(), nullptr) << "a destroyed hero reads as none";
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The shipped config: a drag across the whole width at a phone's 60 frames a second turns the view
// half a turn.
TEST_F(CameraTest, TheShippedConfigTurnsHalfATurnForAFullWidthDrag) {
  config_ = assets().Load<game::CameraConfig>("configs/camera.asset.json");
  ASSERT_NE(config_, nullptr);
  MCamera& m = Start();
  m.SetIsBlockControl(true);
  Press({10.f, Centre().y});
  MoveBy({12.f, 0.f});  // the drag begins here
  const float yaw = m.OrbitAngles().y;
  MoveBy({static_cast<float>(kWidth) - 24.f, 0.f}, 40);
  EXPECT_NEAR(m.OrbitAngles().y - yaw, 180.f * (kWidth - 24.f) / kWidth, 1.f);
  Release();
}

// The turn follows the drag's length, not the frame rate: the same full-width drag, made at a phone's
// 60 fps and at the 15 fps of a software renderer, turns the view equally far; and a drag too slow to
// turn at one rate is too slow at the other.
TEST_F(CameraTest, ADragTurnsTheViewAsFarAtAnyFrameRate) {
  config_ = assets().Load<game::CameraConfig>("configs/camera.asset.json");
  ASSERT_NE(config_, nullptr);
  MCamera& m = Start();
  m.SetIsBlockControl(true);
  float turned[2] = {};
  const double steps[2] = {1.0 / 60.0, 1.0 / 15.0};
  for (int i = 0; i < 2; ++i) {
    engine().SetSimulatedStep(steps[i]);
    Press({10.f, Centre().y});
    MoveBy({12.f, 0.f});
    const float yaw = m.OrbitAngles().y;
    MoveBy({static_cast<float>(kWidth) - 24.f, 0.f}, i == 0 ? 40 : 10);
    turned[i] = m.OrbitAngles().y - yaw;
    Release();
    MoveBy({0.f, 0.f});
  }
  EXPECT_NEAR(turned[0], 180.f * (kWidth - 24.f) / kWidth, 1.f);
  EXPECT_NEAR(turned[1], turned[0], 1.f);
}

}  // namespace
}  // namespace gametest

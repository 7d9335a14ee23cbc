/*
 * Checks the camera's conversions between world, screen and viewport points, its rays, its
 * viewport rectangle and the choice of the main camera. Each test starts with an 800 by 600 screen
 * and one camera at (1, 2, -10) looking along +Z, so points at z = 0 lie 10 units in front of it.
 * Expected pixels and fractions follow from those numbers.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "engine/platform/screen.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class CameraTest : public testing::EngineTest {
 protected:
  // The screen size is static state, so it is reset before and after each test; the expected pixel
  // values depend on it.
  void SetUp() override {
    Screen::Reset();
    Screen::SetSize(800, 600);
    auto& o = engine().CreateObject("Camera");
    o.transform().SetPosition(Vec3(1.f, 2.f, -10.f));
    cam_ = &o.AddComponent<Camera>();
  }
  void TearDown() override { Screen::Reset(); }
  Camera* cam_ = nullptr;
};

// The tolerance is absolute and applies to each component separately.
static void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, ScreenAxesFollowTheWorldsLeftHandedConvention) {
  // Looking along +Z: +X is to the right of the centre, +Y above it; z is the distance in front.
  ExpectNear(cam_->WorldToScreenPoint(Vec3(1.f, 2.f, 0.f)), Vec3(400.f, 300.f, 10.f));
  Vec3 right = cam_->WorldToScreenPoint(Vec3(3.f, 2.f, 0.f));
  Vec3 up = cam_->WorldToScreenPoint(Vec3(1.f, 4.f, 0.f));
  EXPECT_GT(right.x, 400.f);
  EXPECT_NEAR(right.y, 300.f, 1e-3f);
  EXPECT_GT(up.y, 300.f);
  // At distance d the half height seen is d * tan(fov / 2).
  const float half = 10.f * std::tan(glm::radians(30.f));
  ExpectNear(cam_->WorldToViewportPoint(Vec3(1.f, 2.f + half, 0.f)), Vec3(0.5f, 1.f, 10.f));
  ExpectNear(cam_->WorldToViewportPoint(Vec3(1.f + half * 800.f / 600.f, 2.f, 0.f)), Vec3(1.f, 0.5f, 10.f));
}

TEST_F(CameraTest, ConversionsRoundTrip) {
  cam_->transform().SetEulerAngles(Vec3(20.f, 35.f, 0.f));
  cam_->SetFieldOfView(50.f);
  // The third component is the distance in front of the camera, which the conversion back to world
  // space needs.
  for (Vec3 screen : {Vec3(0.f, 0.f, 1.f), Vec3(400.f, 300.f, 5.f), Vec3(799.f, 17.f, 42.f)}) {
    Vec3 world = cam_->ScreenToWorldPoint(screen);
    ExpectNear(cam_->WorldToScreenPoint(world), screen, 2e-2f);
  }
  // 0.25 of 800 is 200 and 0.5 of 600 is 300; the distance passes through unchanged.
  ExpectNear(cam_->ViewportToScreenPoint(Vec3(0.25f, 0.5f, 3.f)), Vec3(200.f, 300.f, 3.f));
  ExpectNear(cam_->ScreenToViewportPoint(Vec3(200.f, 300.f, 3.f)), Vec3(0.25f, 0.5f, 3.f));
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndPassThroughThePoint) {
  cam_->transform().SetEulerAngles(Vec3(10.f, -40.f, 0.f));
  Ray centre = cam_->ScreenPointToRay(Vec3(400.f, 300.f, 0.f));
  ExpectNear(centre.direction, cam_->transform().forward());
  ExpectNear(centre.origin, cam_->transform().position() + cam_->transform().forward() * cam_->nearClipPlane());
  Ray corner = cam_->ViewportPointToRay(Vec3(1.f, 1.f, 0.f));
  // A point 20 units ahead at the same corner: the direction to it from the ray's origin must
  // equal the ray's own.
  Vec3 through = cam_->ViewportToWorldPoint(Vec3(1.f, 1.f, 20.f));
  ExpectNear(math::SafeNormalize(through - corner.origin), corner.direction);
}

TEST_F(CameraTest, ViewportRectAndAspect) {
  // The right half of the screen: 400 pixels wide from x = 400, so the view's centre moves to x =
  // 600.
  cam_->SetRect({0.5f, 0.f, 0.5f, 1.f});
  EXPECT_EQ(cam_->pixelRect(), (Rect{400.f, 0.f, 400.f, 600.f}));
  EXPECT_NEAR(cam_->aspect(), 400.f / 600.f, 1e-6f);
  ExpectNear(cam_->WorldToScreenPoint(Vec3(1.f, 2.f, 0.f)), Vec3(600.f, 300.f, 10.f));
  // Until this call the aspect came from the pixel rectangle; a value set explicitly replaces it.
  cam_->SetAspect(2.f);
  EXPECT_EQ(cam_->aspect(), 2.f);
  EXPECT_THROW(cam_->SetFieldOfView(0.f), std::invalid_argument);
  EXPECT_THROW(cam_->SetFarClipPlane(0.1f), std::invalid_argument);
}

TEST_F(CameraTest, MainPrefersTheTaggedCamera) {
  EXPECT_EQ(Camera::main(), cam_);
  auto& other = engine().CreateObject("Other");
  auto& tagged = other.AddComponent<Camera>();
  // A second camera without the tag does not displace the first.
  EXPECT_EQ(Camera::main(), cam_);
  other.SetTag("MainCamera");
  EXPECT_EQ(Camera::main(), &tagged);
  // A disabled camera loses its preference despite the tag, so the choice falls back to the
  // untagged one.
  tagged.SetEnabled(false);
  EXPECT_EQ(Camera::main(), cam_);
}

}  // namespace
}  // namespace engine

// How the enemy template looks under each shipped colour scheme: rendered offscreen beside the level's
// backdrop colours. With CORVANE_SHOTS_DIR set, each scene is also written there as a PNG to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/platform/screen.hpp"
#include "game/configs/color_scheme.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Color;
using engine::Vec3;

// Adds to the enemy level what a picture needs: a sun, fixed ambient light, a camera and a render
// pipeline. The tests then judge colours by reading single pixels back from the rendered frame.
class EnemyLookTest : public EnemyWorldTest {
 protected:
  void SetUp() override {
    // Checked before anything is built, as the pipeline below needs a GL context.
    REQUIRE_GL_CONTEXT();
    EnemyWorldTest::SetUp();
    // Render settings are shared by the whole process, so leftovers from an earlier test would
    // shift the measured colours.
    engine::RenderSettings::Reset();
    engine::RenderSettings::Current().ambientLight = Color(0.45f, 0.45f, 0.5f, 1.f);
    pipeline_ = std::make_unique<engine::RenderPipeline>();
    engine::SceneObject& sun = engine().CreateObject("Sun");
    sun.transform().SetRotation(engine::math::Euler(50.f, -30.f, 0.f));
    sun.AddComponent<engine::Light>();
    engine::SceneObject& cam = engine().CreateObject("Camera");
    // Where the hero looks from: a perch above and in front.
    cam.transform().SetPosition({0.f, 3.6f, -6.5f});
    cam.transform().LookAt(Vec3(0.f, 1.f, 0.f));
    camera_ = &cam.AddComponent<engine::Camera>();
    // Matches the projection to the real screen, or the points PixelAt projects would not fit the
    // picture's proportions.
    camera_->SetAspect(static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height()));
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp ended early; the pipeline is then still null and
    // the reset does nothing.
    pipeline_.reset();
    engine::RenderSettings::Reset();
  }

  engine::MeshRenderer& Backdrop(const std::string& name, const Vec3& at, const Vec3& size,
                                 const engine::AssetRef<engine::Material>& material) {
    engine::SceneObject& o = levelRoot_->CreateChild(name);
    o.transform().SetPosition(at);
    o.transform().SetLocalScale(size);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.SetMesh(engine::PrimitiveMesh::Box);
    r.SetSharedMaterial(material);
    return r;
  }

  // Projects a world point to the screen and reads the one pixel there, scaling its bytes from
  // 0-255 to 0-1. It sees the last rendered frame, so the camera must not have moved since, and
  // the colour is that of whatever surface lies in front along the line of sight.
  Color PixelAt(const Vec3& world) {
    const Vec3 p = camera_->WorldToScreenPoint(world);
    auto px = engine::Screenshot::ReadPixels(static_cast<int>(p.x), static_cast<int>(p.y), 1, 1);
    return Color(px[0], px[1], px[2], px[3]) / 255.f;
  }
  // Straight-line distance in RGB, ignoring alpha: 0 for equal colours, about 1.73 from black to
  // white. A difference of 0.15 in each channel gives about 0.26, just over the 0.25 asked of
  // guard against wall.
  static float Distance(const Color& a, const Color& b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
  }

  std::unique_ptr<engine::RenderPipeline> pipeline_;
  // Owned by its scene object, not by the fixture.
  engine::Camera* camera_ = nullptr;
};

TEST_F(EnemyLookTest, UnderEverySchemeTheGuardStandsOutFromTheBackdropInUniformAndArmour) {
  auto tmpl = assets().Load<engine::Template>("prefabs/enemies/enemy.prefab.json");
  auto floor = assets().Load<engine::Material>("levels/materials/floor.material.json");
  auto wall = assets().Load<engine::Material>("levels/materials/wall.material.json");
  Backdrop("Floor", {0.f, -0.05f, 4.f}, {14.f, 0.1f, 14.f}, floor);
  Backdrop("Wall", {0.f, 2.f, 5.f}, {14.f, 4.f, 0.3f}, wall);
  // Yaw 0 faces +z, away from the camera at z = -6.5; 200 and 215 degrees turn these two guards
  // back toward it, 20 and 35 degrees off straight.
  engine::SceneObject& standing = engine::Instantiate(*tmpl, Vec3(-0.9f, 0.f, 0.f), engine::math::Euler(0.f, 200.f, 0.f),
                                                      &levelRoot_->transform());
  engine::SceneObject& aiming = engine::Instantiate(*tmpl, Vec3(1.4f, 0.f, 1.5f), engine::math::Euler(0.f, 215.f, 0.f),
                                                    &levelRoot_->transform());
  engine::SceneObject& fallen = engine::Instantiate(*tmpl, Vec3(0.2f, 0.f, 3.2f), engine::math::Identity(),
                                                    &levelRoot_->transform());
  // The real hero beside them when its template is there, to compare with; else a target to shoot at.
  engine::SceneObject* hero = nullptr;
  if (std::filesystem::exists(std::filesystem::path(CORVANE_SOURCE_ROOT) / "content/prefabs/hero/hero.prefab.json")) {
    auto heroTemplate = assets().Load<engine::Template>("prefabs/hero/hero.prefab.json");
    hero = &engine::Instantiate(*heroTemplate, Vec3(-2.6f, 0.f, 0.6f), engine::math::Euler(0.f, 160.f, 0.f), &levelRoot_->transform());
    world_->Player = engine::Ref<game::CPlayer>(hero->GetComponent<game::CPlayer>());
  } else {
    MakeHero({0.f, 3.f, -6.f});
  }
  // Lets the new guards start up before they are given orders.
  Frames(2);
  aiming.GetComponent<game::CEnemy>()->SetFireState.Execute();
  fallen.GetComponent<game::CEnemy>()->Die.Execute();
  // Time for the gun to come up. The fallen guard is there for the picture only; no pixel is
  // sampled from it.
  Seconds(0.9);

  const char* dir = std::getenv("CORVANE_SHOTS_DIR");
  for (int scheme = 1; scheme <= 3; ++scheme) {
    auto colours = assets().Load<game::ColorScheme>("color_schemes/color_scheme_" + std::to_string(scheme) + ".asset.json");
    for (const game::MaterialColor& mc : colours->SchemeColors)
      if (mc.TargetMaterial) mc.TargetMaterial->SetColor(mc.ShemeColor);
    pipeline_->RenderFrame();
    if (dir) {
      std::filesystem::create_directories(dir);
      engine::Screenshot::Capture(std::string(dir) + "/enemy_scheme_" + std::to_string(scheme) + ".png");
      // And a close-up of the standing guard, to look at.
      engine::Transform& cam = camera_->transform();
      const Vec3 from = cam.position();
      cam.SetPosition(standing.transform().position() + Vec3(0.4f, 1.6f, -2.4f));
      cam.LookAt(standing.transform().position() + Vec3(0.f, 1.f, 0.f));
      pipeline_->RenderFrame();
      engine::Screenshot::Capture(std::string(dir) + "/enemy_closeup_" + std::to_string(scheme) + ".png");
      cam.SetPosition(from);
      cam.LookAt(Vec3(0.f, 1.f, 0.f));
      // The close-up replaced the frame, so the first view is restored and drawn again; otherwise
      // the samples below would read close-up pixels at positions worked out for the normal view.
      pipeline_->RenderFrame();
    }
    // The standing guard's thigh (uniform) and vest (armour) both differ clearly from the wall behind.
    const engine::Transform& root = standing.transform();
    // A point in the air beside and above the guard, at (-1.7, 2.6, 0). The line from the camera
    // at (0, 3.6, -6.5) through it runs on to the wall's front at z = 4.85, meeting it near x =
    // -3.0, y = 1.8, so the pixel shows bare wall.
    const Color wallSeen = PixelAt(root.position() + Vec3(-0.8f, 2.6f, 0.f));
    // This point and the next lie on the guard's upright axis, inside the body, so each pixel
    // shows the surface facing the camera.
    const Color thigh = PixelAt(root.position() + Vec3(0.f, 0.9f, 0.f));
    const Color vest = PixelAt(root.position() + Vec3(0.f, 1.25f, 0.f));
    EXPECT_GT(Distance(thigh, wallSeen), 0.25f) << "scheme " << scheme;
    EXPECT_GT(Distance(vest, wallSeen), 0.25f) << "scheme " << scheme;
    EXPECT_GT(Distance(vest, thigh), 0.15f) << "two-tone: the armour reads against the uniform, scheme " << scheme;
    // Skipped when MakeHero supplied the target, since only the real template has a suit to
    // compare.
    if (hero) {
      // The hero's suit differs from the guard's armour, and from its uniform by more than shading.
      const Color suit = PixelAt(hero->transform().position() + Vec3(0.f, 0.75f, 0.f));
      EXPECT_GT(Distance(suit, vest), 0.3f) << "scheme " << scheme;
      EXPECT_GT(Distance(suit, thigh), 0.1f) << "scheme " << scheme;
    }
  }
}

}  // namespace
}  // namespace gametest

/*
 * Renders one lit cube through the whole pipeline and reads pixels back to check the shading sum:
 * ambient light plus the directional part, and nothing drawn outside the cube. The fixture resets
 * the shared render settings and builds a new pipeline for each test. A test must create its
 * camera, light and mesh before calling RenderFrame, and PixelAt reads what that frame left.
 */
#include "engine/render/render_pipeline.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/screenshot.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class RenderPipelineTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    RenderSettings::Reset();
    pipeline_ = std::make_unique<RenderPipeline>();
  }
  void TearDown() override { pipeline_.reset(); }

  Camera& MakeCamera(const Vec3& pos, const Vec3& lookAt) {
    auto& o = engine().CreateObject("Camera");
    o.SetTag("MainCamera");
    o.transform().SetPosition(pos);
    // Comes after SetPosition, because the direction to the target depends on where the camera
    // stands.
    o.transform().LookAt(lookAt);
    auto& cam = o.AddComponent<Camera>();
    cam.SetBackgroundColor(Color(0.f, 0.f, 1.f, 1.f));
    return cam;
  }
  Color PixelAt(int x, int y) {
    auto px = Screenshot::ReadPixels(x, y, 1, 1);
    return Color(px[0], px[1], px[2], px[3]) / 255.f;
  }

  std::unique_ptr<RenderPipeline> pipeline_;
};

TEST_F(RenderPipelineTest, LitCubeShadesItsFacesAndLeavesTheBackgroundClear) {
  MakeCamera(Vec3(0, 0, -5), Vec3(0));
  auto& lightObj = engine().CreateObject("Light");
  // Light travels along +Z (into the screen) and a little down: the face towards the camera is lit.
  lightObj.transform().SetForward(Vec3(0.f, -0.3f, 1.f));
  lightObj.AddComponent<Light>().SetColor(Color(1.f));
  RenderSettings::Current().ambientLight = Color(0.2f, 0.2f, 0.2f, 1.f);
  auto& cube = engine().CreateObject("Cube");
  auto& mr = cube.AddComponent<MeshRenderer>();
  mr.SetMesh(PrimitiveMesh::Box);
  auto mat = std::make_shared<Material>("Standard");
  mat->SetColor(Color(1.f, 0.f, 0.f, 1.f));
  mr.SetSharedMaterial(mat);

  pipeline_->RenderFrame();
  const int w = Screen::width(), h = Screen::height();
  Color center = PixelAt(w / 2, h / 2);
  // Front face: ambient 0.2 + light * cos(angle to the face normal) ~ 0.2 + 0.96.
  EXPECT_GT(center.r, 0.9f);
  // The material has no green or blue, so light of any strength must leave both near 0; blue here
  // would be the background.
  EXPECT_LT(center.g, 0.05f);
  EXPECT_LT(center.b, 0.05f);
  Color corner = PixelAt(2, 2);
  EXPECT_NEAR(corner.b, 1.f, 0.01f);
  EXPECT_NEAR(corner.r, 0.f, 0.01f);

  // Turned away from the light, the same face shows only the ambient light.
  lightObj.transform().SetForward(Vec3(0.f, 0.f, -1.f));
  pipeline_->RenderFrame();
  Color dark = PixelAt(w / 2, h / 2);
  EXPECT_NEAR(dark.r, 0.2f, 0.03f);
}

}  // namespace
}  // namespace engine

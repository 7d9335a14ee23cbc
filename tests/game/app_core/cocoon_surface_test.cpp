// The cocoon look reaches the engine's lit shader through its surface hook.
#include "game/app_core/cocoon_surface.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/shader_library.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/support/engine_fixture.hpp"

namespace game {
namespace {

// Renders a single object in front of a camera and reads back the middle pixel, so a change in the
// surface shows up as a change of colour.
class CocoonSurfaceTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    // Has to come before the shader sources are fetched: the dialect test expects the text it
    // takes from ShaderLibrary to contain the hook's uniform already.
    InstallCocoonSurface();
    engine::RenderSettings::Reset();
    engine::RenderSettings::Current().ambientLight = engine::Color(1.f);  // flat lighting: colours read back as set
    pipeline_ = std::make_unique<engine::RenderPipeline>();
    auto& cam = engine().CreateObject("Camera");
    // Five units back along Z, which puts an object left at the origin in the middle of the
    // picture.
    cam.transform().SetPosition(engine::Vec3(0, 0, -5));
    cam.AddComponent<engine::Camera>().SetBackgroundColor(engine::Color(0, 0, 0, 1));
  }
  void TearDown() override {
    pipeline_.reset();
    // The settings are shared by the whole process, so the white ambient light must not leak into
    // other tests.
    engine::RenderSettings::Reset();
  }
  // Call it after RenderFrame. The channels are bytes and are scaled to 0..1, so a stored 51 comes
  // back as 0.2.
  engine::Color CentrePixel() {
    auto px = engine::Screenshot::ReadPixels(engine::Screen::width() / 2, engine::Screen::height() / 2, 1, 1);
    return engine::Color(px[0], px[1], px[2], px[3]) / 255.f;
  }
  std::unique_ptr<engine::RenderPipeline> pipeline_;
};

TEST_F(CocoonSurfaceTest, BlendTurnsTheSurfaceTowardCocoonWhite) {
  auto& s = engine().CreateObject("Sphere").AddComponent<engine::MeshRenderer>();
  s.SetMesh(engine::PrimitiveMesh::Sphere);
  s.material()->SetColor(engine::Color(0.2f, 0.2f, 0.8f, 1));
  pipeline_->RenderFrame();
  const engine::Color before = CentrePixel();
  // Changed between two frames of the same pipeline, so the second frame has to pick up the new
  // value without anything being rebuilt.
  s.material()->SetFloat("_Blend", 1.f);
  pipeline_->RenderFrame();
  const engine::Color after = CentrePixel();
  // Red starts at 0.2 and blue at 0.8, a gap of 0.6. Blending must lift red above 0.5 and also
  // close the gap to within 0.1; a merely brighter blue would fail the last check.
  EXPECT_LT(before.r, 0.3f);
  EXPECT_GT(after.r, 0.5f);
  EXPECT_NEAR(after.r, after.b, 0.1f);  // near white: no blue cast left
}

// Phones compile GLSL ES 300: the hook must too (where the driver can check it).
TEST_F(CocoonSurfaceTest, TheLitProgramWithTheHookCompilesInBothDialects) {
  using engine::BuiltinProgram;
  using engine::ShaderLibrary;
  engine::ShaderProgram desktop("Lit", ShaderLibrary::VertexSource(BuiltinProgram::Lit),
                                ShaderLibrary::FragmentSource(BuiltinProgram::Lit), false);
  // OpenGL gives -1 for a uniform that is absent or optimised away, so a location from 0 up shows
  // that the hook's code is in the program and in use.
  EXPECT_GE(desktop.LocationOf("u_blend"), 0);
  // Placed after the desktop checks so that they still run on drivers without the extension, which
  // is what lets a desktop context compile ES 3.0 shaders.
  if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) GTEST_SKIP() << "no GL_ARB_ES3_compatibility";
  EXPECT_NO_THROW(engine::ShaderProgram("Lit", ShaderLibrary::VertexSource(BuiltinProgram::Lit),
                                        ShaderLibrary::FragmentSource(BuiltinProgram::Lit), true));
}

}  // namespace
}  // namespace game

// Pixel checks of what materials and renderers do on screen: outline, cocoon blend, fog, lines, sprites,
// and the PNG written from the framebuffer.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/lit_surface_hook.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

// Places a camera 5 m in front of the origin on a black background, so that a test adds one
// object, renders a frame and reads single pixels near the screen's centre. Tests may change
// materials or settings between frames; the next RenderFrame must show the change.
class RenderEffectsTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    RenderSettings::Reset();
    RenderSettings::Current().ambientLight = Color(1.f);  // flat lighting: colours read back as set
    pipeline_ = std::make_unique<RenderPipeline>();
    auto& cam = engine().CreateObject("Camera");
    cam.transform().SetPosition(Vec3(0, 0, -5));
    camera_ = &cam.AddComponent<Camera>();
    camera_->SetBackgroundColor(Color(0, 0, 0, 1));
  }
  void TearDown() override {
    pipeline_.reset();
    // The settings are shared by the whole process; without this, the white ambient light and a
    // test's fog would reach tests of other fixtures.
    RenderSettings::Reset();
  }
  MeshRenderer& Sphere(Color c) {
    auto& mr = engine().CreateObject("Sphere").AddComponent<MeshRenderer>();
    mr.SetMesh(PrimitiveMesh::Sphere);
    mr.material()->SetColor(c);
    return mr;
  }
  // Scales bytes to the 0 to 1 range. 0 and 255 become exactly 0 and 1, which is why pure colours
  // can be compared with EXPECT_EQ while mixed ones need bounds.
  Color PixelAt(int x, int y) {
    auto px = Screenshot::ReadPixels(x, y, 1, 1);
    return Color(px[0], px[1], px[2], px[3]) / 255.f;
  }
  // The sphere's radius on screen in pixels: it spans 0.5 m at 5 m.
  int RadiusPx() const {
    // Projects a point on the sphere's side and subtracts the screen's centre. Perspective makes
    // the real silhouette slightly wider (0.5 / sqrt(25 - 0.25) = 0.1005 against 0.5 / 5 = 0.1)
    // and the cast drops a fraction, so the outline tests probe two pixels further out.
    return static_cast<int>(camera_->WorldToScreenPoint(Vec3(0.5f, 0, 0)).x - Screen::width() / 2.f);
  }

  std::unique_ptr<RenderPipeline> pipeline_;
  Camera* camera_ = nullptr;
};

TEST_F(RenderEffectsTest, OutlineDrawsARimJustOutsideTheSilhouette) {
  auto& s = Sphere(Color(0, 0, 1, 1));
  const int cx = Screen::width() / 2, cy = Screen::height() / 2, r = RadiusPx();
  pipeline_->RenderFrame();
  // Proves that the probe lies outside the bare sphere; otherwise the yellow found there later
  // would say nothing about a rim.
  EXPECT_EQ(PixelAt(cx + r + 2, cy), Color(0, 0, 0, 1));
  // The radius of 50 cm covers r pixels, so this rim is about r / 5 pixels wide and has to reach
  // past the two-pixel offset.
  s.material()->SetFloat("_Outline", 10.f);  // 10 cm: several pixels here
  s.material()->SetColor("_OutlineColor", Color(1, 1, 0, 1));
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(cx + r + 2, cy), Color(1, 1, 0, 1));
  EXPECT_EQ(PixelAt(cx, cy), Color(0, 0, 1, 1));  // the body itself is untouched
}

// "_OutlineScale" multiplies the width: 1 unit of "_Outline" (1 cm, under a pixel here) becomes 10 cm.
TEST_F(RenderEffectsTest, OutlineScaleWidensTheOutlineOfItsMaterial) {
  auto& s = Sphere(Color(0, 0, 1, 1));
  const int cx = Screen::width() / 2, cy = Screen::height() / 2, r = RadiusPx();
  s.material()->SetFloat("_Outline", 1.f);
  s.material()->SetColor("_OutlineColor", Color(1, 1, 0, 1));
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(cx + r + 2, cy), Color(0, 0, 0, 1));
  // The test above draws its rim with this float unset, so an unset scale must not bring the width
  // down to zero.
  s.material()->SetFloat("_OutlineScale", 10.f);
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(cx + r + 2, cy), Color(1, 1, 0, 1));
}

// A game's surface hook changes the lit colour by the material floats it names; without one the
// surface keeps its lit colour whatever floats the material has.
TEST_F(RenderEffectsTest, TheSurfaceHookTurnsTheSurfaceByTheFloatsItNames) {
  // Set after the fixture has built its pipeline, so a hook must take effect on a pipeline that
  // already exists.
  LitSurfaceHook hook;
  hook.glsl = R"(
uniform float u_whiten;
vec3 LitSurface(vec3 color, vec3 normal, float ndl, vec3 world) { return mix(color, vec3(1.0), u_whiten); }
)";
  // Pairs the material's float with the uniform that receives it. While the material lacks the
  // float, the uniform has to read as 0, where mix returns the lit colour; the first frame relies
  // on that.
  hook.floats = {{"_Whiten", "u_whiten"}};
  LitSurfaceHook::Set(hook);
  auto& s = Sphere(Color(0.2f, 0.2f, 0.8f, 1));
  const int cx = Screen::width() / 2, cy = Screen::height() / 2;
  pipeline_->RenderFrame();
  const Color before = PixelAt(cx, cy);
  s.material()->SetFloat("_Whiten", 1.f);
  pipeline_->RenderFrame();
  const Color after = PixelAt(cx, cy);
  EXPECT_LT(before.r, 0.3f);
  EXPECT_GT(after.r, 0.9f);
  EXPECT_NEAR(after.r, after.b, 0.05f);  // white: no blue cast left
}

TEST_F(RenderEffectsTest, WithoutAHookTheSurfaceKeepsItsLitColour) {
  auto& s = Sphere(Color(0.2f, 0.2f, 0.8f, 1));
  const int cx = Screen::width() / 2, cy = Screen::height() / 2;
  pipeline_->RenderFrame();
  const Color before = PixelAt(cx, cy);
  // No hook names this float, so both frames must give the same bytes at the centre, hence the
  // exact comparison.
  s.material()->SetFloat("_Blend", 1.f);
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(cx, cy), before);
}

TEST_F(RenderEffectsTest, FogFadesFarSurfacesToTheFogColour) {
  auto& s = Sphere(Color(1, 0, 0, 1));
  // The radius grows to 4 m, so the nearest point sits at z 36, 41 m from the camera: far beyond
  // the first fog end of 20 m, where only fog colour may remain.
  s.transform().SetLocalScale(Vec3(8.f));
  s.transform().SetPosition(Vec3(0, 0, 40));
  RenderSettings::Current().fog = true;
  RenderSettings::Current().fogColor = Color(0, 1, 0, 1);
  RenderSettings::Current().fogStartDistance = 10.f;
  RenderSettings::Current().fogEndDistance = 20.f;
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(Screen::width() / 2, Screen::height() / 2), Color(0, 1, 0, 1));
  // On a linear ramp the fog's share becomes (41 - 10) / (200 - 10), about 0.16, which leaves
  // about 0.84 red and 0.16 green; the bounds below allow for some deviation.
  RenderSettings::Current().fogEndDistance = 200.f;
  pipeline_->RenderFrame();
  Color partial = PixelAt(Screen::width() / 2, Screen::height() / 2);
  EXPECT_GT(partial.r, 0.7f);
  EXPECT_GT(partial.g, 0.05f);
}

TEST_F(RenderEffectsTest, LineIsACameraFacingRibbonOfItsWidth) {
  auto& line = engine().CreateObject("Line").AddComponent<LineRenderer>();
  line.SetPositions(std::vector<Vec3>{Vec3(-2, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0)});
  line.SetWidth(0.4f);
  line.SetSharedMaterial(std::make_shared<Material>("Unlit"));  // replaced below by a line material
  auto mat = std::make_shared<Material>("Line");
  mat->SetTexture("_MainTex", Texture2D::Builtin(BuiltinTexture::White));
  mat->SetTexture("_Noise", Texture2D::Builtin(BuiltinTexture::White));
  line.SetSharedMaterial(mat);
  line.SetStartColor(Color(1, 0, 0, 1));
  line.SetEndColor(Color(1, 0, 0, 1));
  pipeline_->RenderFrame();
  const int cx = Screen::width() / 2, cy = Screen::height() / 2;
  // Half of the 0.4 width, projected to pixels. The checks sit two pixels inside and two outside
  // this edge, so rounding cannot flip them.
  const int halfWidthPx = static_cast<int>(camera_->WorldToScreenPoint(Vec3(0, 0.2f, 0)).y) - cy;
  EXPECT_GT(PixelAt(cx + 20, cy).r, 0.5f);
  EXPECT_GT(PixelAt(cx, cy + halfWidthPx - 2).r, 0.5f);
  EXPECT_LT(PixelAt(cx, cy + halfWidthPx + 2).r, 0.1f);
  // Three positions are set, so index 3 is the first one outside; SetPosition does not grow the
  // line.
  EXPECT_THROW(line.SetPosition(3, Vec3(0)), std::out_of_range);
  // A few thousand points (a rope's sag, a laser) draw the same ribbon.
  line.SetPositionCount(4000);
  // Dividing by 3999 rather than 4000 puts the last point exactly at x = 2, so the line keeps both
  // ends. The count has to be set first, since SetPosition rejects indices beyond it.
  for (int i = 0; i < 4000; ++i) line.SetPosition(i, Vec3(-2.f + 4.f * static_cast<float>(i) / 3999.f, 0, 0));
  pipeline_->RenderFrame();
  EXPECT_GT(PixelAt(cx + 20, cy).r, 0.5f);
  EXPECT_LT(PixelAt(cx, cy + halfWidthPx + 2).r, 0.1f);
}

TEST_F(RenderEffectsTest, SpriteRendererDrawsItsSpriteTinted) {
  auto& o = engine().CreateObject("Sprite");
  auto& sr = o.AddComponent<SpriteRenderer>();
  sr.SetSprite(Sprite::Create(Texture2D::Builtin(BuiltinTexture::White), Vec4(0.f), Vec2(0.5f), 1.f));
  sr.SetColor(Color(0, 1, 1, 1));
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(Screen::width() / 2, Screen::height() / 2), Color(0, 1, 1, 1));
  sr.SetFlipX(true);
  // With an alpha of 0 the cleared background must show through; cyan left from the first frame
  // would fail here.
  sr.SetColor(Color(0, 0, 0, 0));
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(Screen::width() / 2, Screen::height() / 2), Color(0, 0, 0, 1));
}

TEST_F(RenderEffectsTest, ScreenshotWritesThePngRightSideUpAndReportsBadPaths) {
  // Top half red, bottom half blue (a quad above the centre line).
  camera_->SetBackgroundColor(Color(0, 0, 1, 1));
  auto& q = engine().CreateObject("Quad").AddComponent<MeshRenderer>();
  q.SetMesh(PrimitiveMesh::Quad);
  q.material()->SetShader("Unlit");
  q.material()->SetColor(Color(1, 0, 0, 1));
  // Ten units high and centred at y = 5, the quad spans y 0 to 10, so its lower edge lies on the
  // screen's centre line. The width of 100 carries it past both sides.
  q.transform().SetLocalScale(Vec3(100.f, 10.f, 1.f));
  q.transform().SetPosition(Vec3(0, 5.f, 0));
  pipeline_->RenderFrame();
  const auto path = (std::filesystem::temp_directory_path() / "corvane_screenshot_test.png").string();
  // Captures what the last RenderFrame left in the framebuffer, so nothing may be drawn in
  // between.
  ASSERT_TRUE(Screenshot::Capture(path));
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels fixes the row stride at w * 4 bytes whatever the file stores. Offset 0
  // is then the red byte of the first pixel, and (h - 1) * w * 4 + 2 the blue byte of the last
  // row's first pixel.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, Screen::width());
  EXPECT_EQ(h, Screen::height());
  EXPECT_EQ(px[0], 255);                                      // first row of the file: the top, red
  EXPECT_EQ(px[static_cast<std::size_t>((h - 1) * w * 4 + 2)], 255);  // last row: the bottom, blue
  stbi_image_free(px);
  std::filesystem::remove(path);
  EXPECT_FALSE(Screenshot::Capture("/nonexistent-dir/shot.png"));
  // Exactly one line: the bad path is logged, and the successful capture before it logged nothing.
  EXPECT_EQ(log().Lines(LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace engine

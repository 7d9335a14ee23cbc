#include "engine/ui/ui_renderer.hpp"

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/engine/ui/ui_test_scene.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class UiRendererTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();  // sets the screen to the window's 320 x 240
    pipeline_ = std::make_unique<RenderPipeline>();
    ui_ = std::make_unique<UiRenderer>(*pipeline_);
    canvas_ = &testing::MakeCanvas(engine());
    // Constant pixel size: one reference pixel is one screen pixel, so expectations read in pixels.
    auto* scaler = canvas_->GetComponent<CanvasScaler>();
    scaler->SetUiScaleMode(ScaleMode::ConstantPixelSize);
  }
  void TearDown() override {
    ui_.reset();
    pipeline_.reset();
  }
  Color PixelAt(int x, int y) {
    auto px = Screenshot::ReadPixels(x, y, 1, 1);
    return Color(px[0], px[1], px[2], px[3]) / 255.f;
  }
  // Covered pixels (any channel above the background's) in a screen rectangle.
  int Coverage(int x, int y, int w, int h) {
    auto px = Screenshot::ReadPixels(x, y, w, h);
    int n = 0;
    for (std::size_t i = 0; i < px.size(); i += 4) n += px[i] > 40;
    return n;
  }

  std::unique_ptr<RenderPipeline> pipeline_;
  std::unique_ptr<UiRenderer> ui_;
  SceneObject* canvas_ = nullptr;
};

TEST_F(UiRendererTest, ImagesDrawInSiblingOrderWithGroupAlpha) {
  testing::MakeImage(*canvas_, "Red", Vec2(20, 20), Vec2(100, 100), Color(1, 0, 0, 1));
  testing::MakeImage(*canvas_, "Green", Vec2(70, 70), Vec2(100, 100), Color(0, 1, 0, 1));
  auto& half = testing::MakeImage(*canvas_, "Half", Vec2(200, 20), Vec2(50, 50), Color(1, 1, 1, 1));
  half.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
  pipeline_->RenderFrame();  // no camera: black background

  EXPECT_EQ(PixelAt(40, 40), Color(1, 0, 0, 1));   // red alone
  EXPECT_EQ(PixelAt(100, 100), Color(0, 1, 0, 1)); // overlap: the later sibling on top
  EXPECT_EQ(PixelAt(160, 160), Color(0, 1, 0, 1));
  EXPECT_EQ(PixelAt(10, 10), Color(0, 0, 0, 1));   // outside both
  EXPECT_NEAR(PixelAt(225, 45).r, 0.5f, 0.01f);    // white at half alpha over black
  // Inactive objects draw nothing.
  half.gameObject().SetActive(false);
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(225, 45), Color(0, 0, 0, 1));
}

TEST_F(UiRendererTest, FilledImageShowsItsFillAmountFromTheOrigin) {
  auto& bar = testing::MakeImage(*canvas_, "Fill", Vec2(20, 20), Vec2(200, 40), Color(1, 1, 1, 1));
  bar.SetType(ImageType::Filled);
  bar.SetFillAmount(0.25f);
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(60, 40), Color(1, 1, 1, 1));   // inside the first quarter
  EXPECT_EQ(PixelAt(80, 40), Color(0, 0, 0, 1));   // past it
  bar.SetFillOrigin(1);  // from the right
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(60, 40), Color(0, 0, 0, 1));
  EXPECT_EQ(PixelAt(210, 40), Color(1, 1, 1, 1));
  bar.SetFillAmount(0.f);
  pipeline_->RenderFrame();
  EXPECT_EQ(PixelAt(210, 40), Color(0, 0, 0, 1));
}

TEST_F(UiRendererTest, TextRendersGlyphCoverageInsideItsRect) {
  auto& o = canvas_->CreateChild("Label");
  auto& text = o.AddComponent<Text>();
  text.rectTransform().SetLayout(Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(10, 100), Vec2(300, 60));
  text.SetColor(Color(1.f));
  text.SetFontSize(40);
  text.SetText("LEVEL 5");
  pipeline_->RenderFrame();
  const int inside = Coverage(10, 100, 300, 60);
  EXPECT_GT(inside, 300) << "glyphs should cover part of the label";
  EXPECT_LT(inside, 300 * 60 / 2) << "glyphs are strokes, not a filled box";
  EXPECT_EQ(Coverage(0, 0, 320, 95), 0) << "nothing below the label";
  // Left-aligned: the left third is inked, and an empty text draws nothing.
  EXPECT_GT(Coverage(10, 100, 100, 60), 50);
  text.SetText("");
  pipeline_->RenderFrame();
  EXPECT_EQ(Coverage(10, 100, 300, 60), 0);
}

TEST_F(UiRendererTest, BlurImageShowsABlurredCopyOfWhatIsBehindIt) {
  // Sharp vertical stripes behind, then a blur panel over the right half.
  for (int i = 0; i < 16; ++i)
    testing::MakeImage(*canvas_, "Stripe", Vec2(static_cast<float>(i * 20), 0), Vec2(10, 240), Color(1.f));
  auto& panel = testing::MakeImage(*canvas_, "Blur", Vec2(160, 0), Vec2(160, 240), Color(1.f));
  auto mat = std::make_shared<Material>("UI/Blur");
  mat->SetFloat("_Size", 10.f);
  panel.SetMaterial(mat);
  pipeline_->RenderFrame();
  EXPECT_EQ(ui_->lastBlurCount(), 1);
  // Left half: sharp stripes (full white and black). Right half: a mid grey everywhere.
  EXPECT_GT(PixelAt(45, 120).r, 0.95f);
  EXPECT_LT(PixelAt(55, 120).r, 0.05f);
  for (int x = 200; x < 240; x += 5) {
    float v = PixelAt(x, 120).r;
    EXPECT_GT(v, 0.2f) << x;
    EXPECT_LT(v, 0.8f) << x;
  }
  // Strength 0: the copy is sharp again.
  mat->SetFloat("_Size", 0.f);
  pipeline_->RenderFrame();
  EXPECT_GT(PixelAt(205, 120).r, 0.95f);
  EXPECT_LT(PixelAt(215, 120).r, 0.05f);
}

}  // namespace
}  // namespace engine

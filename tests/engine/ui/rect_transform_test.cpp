/*
 * Checks how anchors, pivot, anchored position and size delta become a rectangle on the screen,
 * and how offsets and scaling fit in with them. The fixture sets the screen to the reference size
 * and lays out one canvas; tests hang children from it and compare world corners or values read
 * back. Screen is static state, so it is reset before and after each test. After a change of
 * screen size or scaler, the layouts must be updated before corners are read.
 */
#include "engine/ui/rect_transform.hpp"

#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "tests/engine/ui/ui_test_scene.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class RectTransformTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    Screen::Reset();
    Screen::SetSize(1080, 1920);  // scale 1: reference pixels are screen pixels
    canvas_ = &testing::MakeCanvas(engine());
    canvas_->GetComponent<Canvas>()->UpdateLayout();
  }
  void TearDown() override { Screen::Reset(); }
  RectTransform& Child(const char* name) { return EnsureRectTransform(canvas_->CreateChild(name)); }
  SceneObject* canvas_ = nullptr;
};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRect) {
  struct Row {
    const char* why;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    Vec2 worldMin, worldMax;  // screen corners
  };
  // The pivot lands on the anchor point plus pos. In the top-right row that is (1080 - 10, 1920 -
  // 20) = (1070, 1900), and pivot (1, 1) makes it the upper corner. Where the anchors span the
  // parent, size is added to the span: 1080 - 100 = 980 wide, from 50 to 1030.
  const Row rows[] = {
      {"centred box", Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(200, 100), Vec2(440, 910), Vec2(640, 1010)},
      {"pivot moves the rect, not the point", Vec2(0.5f), Vec2(0.5f), Vec2(0, 0), Vec2(0), Vec2(200, 100),
       Vec2(540, 960), Vec2(740, 1060)},
      {"top-right corner anchor", Vec2(1), Vec2(1), Vec2(1), Vec2(-10, -20), Vec2(100, 50), Vec2(970, 1850),
       Vec2(1070, 1900)},
      {"stretched with insets (sizeDelta negative)", Vec2(0), Vec2(1), Vec2(0.5f), Vec2(0), Vec2(-100, -200),
       Vec2(50, 100), Vec2(1030, 1820)},
      {"stretched across the top band", Vec2(0, 0.9f), Vec2(1, 1), Vec2(0.5f), Vec2(0), Vec2(0),
       Vec2(0, 1728), Vec2(1080, 1920)},
  };
  for (const Row& r : rows) {
    RectTransform& rt = Child(r.why);
    rt.SetLayout(r.anchorMin, r.anchorMax, r.pivot, r.pos, r.size);
    Vec3 c[4];
    rt.GetWorldCorners(c);
    // Corner 0 is the lower left and corner 2 the upper right; together they fix an unrotated
    // rect.
    EXPECT_NEAR(c[0].x, r.worldMin.x, 1e-2f) << r.why;
    EXPECT_NEAR(c[0].y, r.worldMin.y, 1e-2f) << r.why;
    EXPECT_NEAR(c[2].x, r.worldMax.x, 1e-2f) << r.why;
    EXPECT_NEAR(c[2].y, r.worldMax.y, 1e-2f) << r.why;
  }
}

TEST_F(RectTransformTest, OffsetsAndDirectMovesAgree) {
  RectTransform& rt = Child("Panel");
  rt.Stretch();
  rt.SetOffsetMin(Vec2(10, 20));
  rt.SetOffsetMax(Vec2(-30, -40));
  // The insets of both sides add up: 10 + 30 in width, 20 + 40 in height.
  EXPECT_EQ(rt.rect().size(), Vec2(1080 - 40, 1920 - 60));
  EXPECT_EQ(rt.offsetMin(), Vec2(10, 20));
  EXPECT_EQ(rt.offsetMax(), Vec2(-30, -40));
  // A local position written by other code (a tween, a joystick handle) becomes the anchored position.
  RectTransform& handle = Child("Handle");
  handle.SetLayout(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), Vec2(0), Vec2(50));
  handle.SetLocalPosition(handle.localPosition() + Vec3(25, -5, 0));
  EXPECT_EQ(handle.anchoredPosition(), Vec2(25, -5));
  canvas_->GetComponent<Canvas>()->UpdateLayout();
  EXPECT_EQ(handle.anchoredPosition(), Vec2(25, -5));
  // The centre anchor is at 540, and the move of 25 survives the layout pass.
  EXPECT_NEAR(handle.position().x, 565.f, 1e-3f);
}

TEST_F(RectTransformTest, CanvasScalesTheReferenceLayoutToTheScreen) {
  RectTransform& rt = Child("Full");
  rt.Stretch();
  auto* scaler = canvas_->GetComponent<CanvasScaler>();
  struct Row {
    int w, h;
    float match;
    float scale;
  };
  // Match 0 follows the width and 1 the height: 1080 x 2400 gives 1080 / 1080 = 1 or 2400 / 1920 =
  // 1.25. At 540 x 960 both ratios are 0.5.
  for (Row r : {Row{540, 960, 0.5f, 0.5f}, Row{1080, 1920, 0.5f, 1.f}, Row{1080, 2400, 0.f, 1.f},
                Row{1080, 2400, 1.f, 1.25f}}) {
    Screen::SetSize(r.w, r.h);
    scaler->SetMatchWidthOrHeight(r.match);
    Canvas::UpdateAllLayouts();
    EXPECT_NEAR(canvas_->GetComponent<Canvas>()->scaleFactor(), r.scale, 1e-4f);
    Vec3 c[4];
    rt.GetWorldCorners(c);
    // The whole tree still covers the whole screen.
    EXPECT_NEAR(c[0].x, 0.f, 1e-2f);
    EXPECT_NEAR(c[2].x, static_cast<float>(r.w), 1e-2f);
    EXPECT_NEAR(c[2].y, static_cast<float>(r.h), 1e-2f);
    EXPECT_TRUE(rt.ContainsWorldPoint(Vec2(1, 1)));
    EXPECT_FALSE(rt.ContainsWorldPoint(Vec2(static_cast<float>(r.w) + 1, 1)));
  }
}

}  // namespace
}  // namespace engine

#include "engine/ui/text.hpp"

#include <gtest/gtest.h>

#include "engine/render/dynamic_geometry.hpp"
#include "engine/ui/font.hpp"
#include "tests/engine/ui/ui_test_scene.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class TextTest : public testing::EngineTest {};

TEST_F(TextTest, WrapsAtSpacesToFitTheRectAndKeepsHardBreaks) {
  auto& canvas = testing::MakeCanvas(engine());
  auto& o = canvas.CreateChild("Label");
  auto& t = o.AddComponent<Text>();
  t.SetFontSize(64);  // one atlas pixel per unit
  t.SetText("Swing aim release");
  t.rectTransform().SetLayout(Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(5000.f, 100.f));
  const Vec2 oneLine = t.preferredSize();
  EXPECT_GT(oneLine.x, 300.f);
  // Narrower than the text: two or more lines, none wider than the rect.
  t.rectTransform().SetSizeDelta(Vec2(oneLine.x * 0.6f, 100.f));
  const Vec2 wrapped = t.preferredSize();
  EXPECT_GE(wrapped.y, oneLine.y * 2.f - 0.01f);
  EXPECT_LE(wrapped.x, oneLine.x * 0.6f);
  // Overflow keeps one line whatever the width; a newline always breaks.
  t.SetHorizontalOverflow(HorizontalWrapMode::Overflow);
  EXPECT_FLOAT_EQ(t.preferredSize().y, oneLine.y);
  t.SetText("A\nB");
  EXPECT_FLOAT_EQ(t.preferredSize().y, oneLine.y * 2.f);
  EXPECT_THROW(t.SetFontSize(0), std::invalid_argument);
}

// A line moved down by wrapping is measured as it is drawn, kerning included, so that centred and
// right-aligned lines sit where their measure says.
TEST_F(TextTest, WrappedLineIsMeasuredWithTheKerningItIsDrawnWith) {
  const Font& f = *Font::Default();
  ASSERT_NE(f.Kerning(U'A', U'V'), 0.f) << "the check needs a kerned pair";
  auto& canvas = testing::MakeCanvas(engine());
  auto& t = canvas.CreateChild("Label").AddComponent<Text>();
  t.SetFontSize(64);
  t.rectTransform().SetLayout(Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(5000.f, 100.f));
  t.SetText("AVAVAVAV");
  const float word = t.preferredSize().x;
  t.SetText("i AVAVAVAV");
  const Vec2 oneLine = t.preferredSize();
  // Just too narrow for one line: the word goes to the second line, which is the widest.
  t.rectTransform().SetSizeDelta(Vec2(oneLine.x - 0.5f, 100.f));
  const Vec2 wrapped = t.preferredSize();
  ASSERT_FLOAT_EQ(wrapped.y, oneLine.y * 2.f);
  EXPECT_NEAR(wrapped.x, word, 1e-3f);
}

TEST_F(TextTest, CarriageReturnBeforeANewlineIsPartOfTheBreak) {
  auto& canvas = testing::MakeCanvas(engine());
  auto& t = canvas.CreateChild("Label").AddComponent<Text>();
  t.rectTransform().SetLayout(Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(0.f), Vec2(5000.f, 500.f));
  t.SetText("a\nb");
  DynamicGeometry lf;
  t.Populate(lf, Color(1.f));
  const Vec2 lfSize = t.preferredSize();
  t.SetText("a\r\nb");
  DynamicGeometry crlf;
  t.Populate(crlf, Color(1.f));
  EXPECT_EQ(crlf.vertices.size(), lf.vertices.size()) << "no glyph drawn for the carriage return";
  EXPECT_EQ(t.preferredSize(), lfSize);
}

TEST(FontTest, DecodesUtf8AndReplacesWhatIsNot) {
  EXPECT_EQ(Font::DecodeUtf8("A\xC3\xA9\xE2\x82\xAC"), std::u32string(U"A\u00E9\u20AC"));
  EXPECT_EQ(Font::DecodeUtf8("\xFF" "b"), std::u32string(U"\uFFFDb"));
  EXPECT_EQ(Font::DecodeUtf8("\xC3"), std::u32string(U"\uFFFD"));  // cut short
  const Font& f = *Font::Default();
  EXPECT_TRUE(f.Has(U'$'));
  EXPECT_TRUE(f.Has(U'\u20AC'));
  EXPECT_EQ(f.Find(U'\u4E2D').code, U'?');  // outside the atlas: the replacement glyph
  EXPECT_THROW(Font("/nonexistent/font.ttf"), std::runtime_error);
}

}  // namespace
}  // namespace engine

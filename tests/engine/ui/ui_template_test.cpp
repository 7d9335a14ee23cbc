/*
 * Loads UI templates from JSON, instantiates them and checks the resulting rects, components and
 * references, then checks the exact error logged for malformed rect data. Most tests read fixture
 * files through the shared asset database, while others write small templates to a temporary
 * directory and open a database on it. Loading yields a template or null, and Instantiate turns a
 * template into a live object tree, which the helpers search by path. Expected values mirror the
 * fixture files, so the two must change together.
 */
#include <gtest/gtest.h>

#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/core/layers.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/material.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {

class UiTemplateTest : public EngineTest {
 protected:
  // Asset paths such as "ui/menu.prefab.json" are relative to this directory.
  UiTemplateTest() : assets_(std::filesystem::path(CORVANE_TEST_DATA) / "engine" / "ui" / "fixtures") {}
  AssetDatabase assets_;
};

// An empty path means the root itself, and "A/B" descends through children. It throws instead of
// returning null, so a missing object or a plain Transform fails the test with a message rather
// than crashing on a dereference.
RectTransform& RectAt(SceneObject& root, const char* path) {
  Transform* t = path[0] ? root.transform().Find(path) : &root.transform();
  if (!t) throw std::out_of_range(path);
  auto* rect = dynamic_cast<RectTransform*>(t);
  if (!rect) throw std::runtime_error(std::string(path) + " has no RectTransform");
  return *rect;
}

// The checks are non-fatal, so one call reports every field that differs. Failures point to a line
// in here, not to the caller; the printed values tell which call it was.
void ExpectLayout(const RectTransform& r, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchored, Vec2 sizeDelta) {
  EXPECT_EQ(r.anchorMin(), anchorMin);
  EXPECT_EQ(r.anchorMax(), anchorMax);
  EXPECT_EQ(r.pivot(), pivot);
  EXPECT_EQ(r.anchoredPosition(), anchored);
  EXPECT_EQ(r.sizeDelta(), sizeDelta);
}

TEST_F(UiTemplateTest, BuildsRectTransformsAndUiComponents) {
  auto menu = assets_.Load<Template>("ui/menu.prefab.json");
  ASSERT_TRUE(menu);
  SceneObject& root = Instantiate(*menu);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());

  ExpectLayout(RectAt(root, ""), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // Stretched along the bottom edge: the width is the parent's less 20, the height is 300, and the
  // bottom-centre pivot sits 40 above the edge.
  ExpectLayout(RectAt(root, "Background"), {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-20, 300});
  ExpectLayout(RectAt(root, "Title"), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {600, 80});
  // Fields not given keep the RectTransform's defaults.
  ExpectLayout(RectAt(root, "Play"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100}, {400, 120});
  EXPECT_EQ(root.layer(), layers::kUI);

  auto* canvas = root.GetComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortingOrder(), 3);

  SceneObject& background = root.transform().Find("Background")->gameObject();
  auto* image = background.GetComponent<Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type(), ImageType::Filled);
  EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
  // Colour bytes map to 0..1 by division by 255, so 0x33 = 51 becomes 0.2.
  EXPECT_EQ(image->color(), Color(0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1.f));
  ASSERT_TRUE(image->material());
  EXPECT_EQ(image->material()->shader(), "UI");
  // Compares addresses: the image must use the object's own transform, not an equal copy.
  EXPECT_EQ(&image->rectTransform(), &RectAt(root, "Background"));

  auto* text = root.transform().Find("Title")->gameObject().GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "Paused");
  EXPECT_EQ(text->fontSize(), 48);
  EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);

  SceneObject& play = root.transform().Find("Play")->gameObject();
  auto* button = play.GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->interactable());
  EXPECT_EQ(button->targetGraphic(), play.GetComponent<Image>());
}

TEST_F(UiTemplateTest, LayoutPlacesXYAndKeepsTheLoadedZRotationScale) {
  auto menu = assets_.Load<Template>("ui/menu.prefab.json");
  ASSERT_TRUE(menu);
  SceneObject& root = Instantiate(*menu);
  Screen::SetSize(1080, 1920);
  // Positions depend on the parent's size, so the layout has to run after the screen size is set
  // and before they are read.
  Canvas::UpdateAllLayouts();
  RectTransform& canvas = RectAt(root, "");
  RectTransform& title = RectAt(root, "Title");
  Rect p = canvas.rect();
  // With an empty parent rect the position checks below would prove little.
  ASSERT_GT(p.width, 0.f);
  const Vec3& lp = title.localPosition();
  // The parent's rect and the child's local position share one origin, the parent's pivot. For a
  // centred 1080 x 1920 rect, p.x is -540 and p.y is -960, so the title's top-centre anchor gives
  // x = 0 and y = 960 - 50 = 910.
  EXPECT_NEAR(lp.x, p.x + p.width * 0.5f, 1e-3f);
  EXPECT_NEAR(lp.y, p.y + p.height - 50.f, 1e-3f);
  // Layout writes x and y only; z and scale still hold what the template gave.
  EXPECT_FLOAT_EQ(lp.z, -2.f);
  EXPECT_EQ(title.localScale(), Vec3(2, 2, 1));
  // The first layout is not taken for a direct move.
  EXPECT_EQ(title.anchoredPosition(), Vec2(0, -50));
}

TEST_F(UiTemplateTest, NestedInstancesKeepAndOverrideRectFields) {
  auto screen = assets_.Load<Template>("ui/menu_screen.prefab.json");
  ASSERT_TRUE(screen);
  // Twice: the second instance comes from the compiled template alone.
  for (int round = 0; round < 2; ++round) {
    SceneObject& root = Instantiate(*screen);
    EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
    ExpectLayout(RectAt(root, ""), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Only the anchored position is overridden here, from (0, -100) to (10, -200); anchors, pivot
    // and size come from the nested template. Menu/Play below still has (0, -100), so an override
    // stays within its own instance.
    ExpectLayout(RectAt(root, "Pause/Play"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -200}, {400, 120});
    ExpectLayout(RectAt(root, "Pause/Title"), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -50}, {600, 80});
    EXPECT_EQ(root.transform().Find("Pause/Title")->gameObject().GetComponent<Text>()->text(), "Game over");
    // The second instance changes only its root's anchorMin; the rest stays the template's.
    ExpectLayout(RectAt(root, "Menu"), {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ExpectLayout(RectAt(root, "Menu/Play"), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -100}, {400, 120});
    SceneObject& play = root.transform().Find("Pause/Play")->gameObject();
    // The reference must lead to the image in this instance, not to the one in another copy of the
    // same menu.
    EXPECT_EQ(play.GetComponent<Button>()->targetGraphic(), play.GetComponent<Image>());
  }
}

// B names C, which comes after it among the children, so the reference has to resolve whatever the
// order. The name leads to an object, and the field receives that object's Image.
TEST_F(UiTemplateTest, RectTransformReferencesResolveToTheRect) {
  TempDir dir;
  dir.Write("ui/a.prefab.json", R"({"rectTransform": {}, "children": [
      {"name": "B", "rectTransform": {}, "components": [{"type": "engine::Button", "targetGraphic": "C"}]},
      {"name": "C", "rectTransform": {}, "components": [{"type": "engine::Image"}]}]})");
  AssetDatabase assets(dir.path());
  auto t = assets.Load<Template>("ui/a.prefab.json");
  ASSERT_TRUE(t);
  SceneObject& root = Instantiate(*t);
  EXPECT_EQ(root.transform().Find("B")->gameObject().GetComponent<Button>()->targetGraphic(),
            root.transform().Find("C")->gameObject().GetComponent<Image>());
}

// One malformed template: why labels a failure, text becomes ui/a.prefab.json, and line is the
// whole log line expected.
struct RectErrorCase {
  const char* why;
  const char* text;
  const char* line;
};

// Each message gives the file, then the path to the faulty value through member names and array
// indexes: /children/0/rectTransform/size is a field of the first child. A bad override is
// reported in the file that contains it, not in the template it changes.
const RectErrorCase kRectErrors[] = {
    {"not an object", R"({"rectTransform": [0, 0]})",
     "ui/a.prefab.json: /rectTransform: expected an object of RectTransform fields, got an array"},
    {"unknown rect field", R"({"children": [{"rectTransform": {"size": [1, 2]}}]})",
     "ui/a.prefab.json: /children/0/rectTransform/size: unknown field 'size' of engine::RectTransform"},
    {"wrong vector size", R"({"rectTransform": {"pivot": [1, 2, 3]}})",
     "ui/a.prefab.json: /rectTransform/pivot: expected an array of 2 numbers, got 3 elements"},
    {"x/y position on a rect", R"({"rectTransform": {}, "transform": {"position": [5, 0, 1]}})",
     "ui/a.prefab.json: /transform: a rect object is placed by its layout: give x and y as "
     "rectTransform.anchoredPosition, transform.position only its z"},
    {"bad override of a rect field",
     R"({"children": [{"template": "ui/b.prefab.json", "overrides": {"Hand": {"rectTransform": {"pivot": "mid"}}}}]})",
     "ui/a.prefab.json: /children/0/overrides/Hand/rectTransform/pivot: expected an array of 2 numbers, got a string"},
};

class UiTemplateErrorTest : public EngineTest, public ::testing::WithParamInterface<RectErrorCase> {};

TEST_P(UiTemplateErrorTest, NamesFileAndPointer) {
  const RectErrorCase& c = GetParam();
  TempDir dir;
  dir.Write("ui/a.prefab.json", c.text);
  // Written for each case, though only the override case uses it. It needs the child "Hand", so
  // that the pivot value is the only thing wrong there.
  dir.Write("ui/b.prefab.json", R"({"rectTransform": {}, "children": [{"name": "Hand", "rectTransform": {}}]})");
  AssetDatabase assets(dir.path());
  // A bad template makes the load return null and log the reason; it does not throw.
  EXPECT_EQ(assets.LoadAsset("ui/a.prefab.json", TypeKeyOf<Asset>()), nullptr) << c.why;
  // Comparing the whole list also demands that one mistake gives exactly one error line, with no
  // follow-up errors.
  EXPECT_EQ(log().Lines(LogLevel::Error), std::vector<std::string>{c.line}) << c.why;
}

// Each row of the table runs as a test of its own, so a new case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Cases, UiTemplateErrorTest, ::testing::ValuesIn(kRectErrors));

}  // namespace
}  // namespace engine::testing

/*
 * Checks that component and asset fields written out as JSON load back to the same values.
 * WriteObject turns a live hierarchy into the document shape that Template loads, with one
 * JsonFieldWriter per component. The main test instantiates a probe, writes it, compares the
 * fields with literal JSON, then loads that text from a temporary directory through a second
 * AssetDatabase and writes it again. The other tests cover an asset's fields, the text of single
 * floats, and a reference that leaves the written hierarchy.
 */
#include <gtest/gtest.h>

#include "engine/content/instantiate.hpp"
#include "engine/content/json_field_writer.hpp"
#include "engine/content/template.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {
using json = nlohmann::json;

class JsonRoundTripTest : public ContentTest {};

// Writes every component of the hierarchy below `root` back into template form.
json WriteObject(const SceneObject& object, const SceneObject& root) {
  // Tag, layer and active flag are not written, so the round trip does not compare them.
  json out = {{"name", object.GetName()}};
  json components = json::array();
  // The component at index 0 is skipped, so entry k of the output is component k + 1: the test
  // below finds the probe, component 1, at components[0].
  for (int i = 1; i < object.componentCount(); ++i) {
    Component& c = object.GetComponentAt(i);
    json fields = {{"type", std::string(c.GetType().Name())}};
    // `root` goes unchanged through the recursion, so references come out as paths from the top
    // ("Body/Head"), not from the object that holds them.
    JsonFieldWriter writer(fields, &root);
    c.VisitFields(writer);
    // push_back copies `fields`, so the visit that fills it has to come first.
    components.push_back(fields);
  }
  out["components"] = components;
  json children = json::array();
  for (int i = 0; i < object.childCount(); ++i) children.push_back(WriteObject(object.GetChild(i), root));
  out["children"] = children;
  return out;
}

TEST_F(JsonRoundTripTest, EveryFieldKindSurvivesWriteAndLoad) {
  auto probe = assets().Load<Template>("prefabs/probe.prefab.json");
  ASSERT_TRUE(probe);
  SceneObject& first = Instantiate(*probe);
  json written = WriteObject(first, first);

  // What the writer gives, field by field, in the form the loader reads.
  const json& p = written["components"][0];
  EXPECT_EQ(p["type"], "engine::testing::ContentProbe");
  EXPECT_EQ(p["flag"], true);
  EXPECT_EQ(p["count"], -42);
  EXPECT_EQ(p["speed"], 3.25);
  EXPECT_EQ(p["label"], "probe \"one\"");
  EXPECT_EQ(p["mode"], "Alert");
  EXPECT_EQ(p["size"], json::parse("[1.5, 2.0]"));
  EXPECT_EQ(p["offset"], json::parse("[0.1, -0.2, 0.3]"));  // shortest decimal that reads back the same float
  EXPECT_EQ(p["weights"], json::parse("[0.25, 0.5, 0.75, 1.0]"));
  // The colour is written as four numbers in 0..1: 0x33 is 51, and 51 / 255 = 0.2.
  EXPECT_EQ(p["tint"], json::parse("[0.2, 0.4, 0.6, 1.0]"));
  EXPECT_EQ(p["numbers"], json::parse("[3, 1, 2]"));
  EXPECT_EQ(p["bits"], json::parse("[true, false, true]"));
  EXPECT_EQ(p["ranges"], json::parse(R"([{"min": 1.0, "max": 2.0}, {"min": 0.0, "max": 5.0}])"));
  EXPECT_EQ(p["targets"], json::parse(R"(["Body/Head", "Body", null])"));
  EXPECT_EQ(p["speeds"], json::parse(R"({"Idle": 1.0, "Patrol": 2.5})"));
  EXPECT_EQ(p["named"], json::parse(R"({"_Outline": 0.5, "x y/z~": 2.0})"));
  EXPECT_EQ(p["limits"], json::parse(R"({"min": -1.0, "max": 10.0})"));
  EXPECT_EQ(p["target"], "Body/Head");
  EXPECT_EQ(p["marker"], "Body/Head");
  EXPECT_EQ(p["anchor"], "Body");
  EXPECT_EQ(p["config"], "configs/game.asset.json");
  EXPECT_EQ(p["curve"], json::parse(R"([{"time": 0.0, "value": 0.0, "inTangent": 0.0, "outTangent": 2.0},
                                         {"time": 1.0, "value": 1.0, "inTangent": 0.5, "outTangent": 0.0}])"));
  EXPECT_EQ(p["turn"], json::parse("[10.0, 20.0, 30.0]"));

  // Loading what was written and writing it again gives the same document: nothing lost or drifted.
  TempDir root;
  root.Write("prefabs/copy.prefab.json", written.dump(2));
  // The probe's config is written only as a path, so the new directory needs a file there for the
  // reference to load.
  root.Write("configs/game.asset.json", R"({"type": "ContentTestConfig", "lives": 7})");
  AssetDatabase again(root.path());
  auto copy = again.Load<Template>("prefabs/copy.prefab.json");
  ASSERT_TRUE(copy) << ::testing::PrintToString(log().Lines());
  SceneObject& second = Instantiate(*copy);
  // Each hierarchy is written against its own root, so equal structure gives equal paths although
  // the objects differ.
  EXPECT_EQ(WriteObject(second, second), written);

  auto* a = first.GetComponent<ContentProbe>();
  auto* b = second.GetComponent<ContentProbe>();
  EXPECT_EQ(a->offset, b->offset);
  EXPECT_EQ(a->tint, b->tint);
  // The rotation passes through Euler degrees on its way, so it is compared by angle with a
  // tolerance, while offset and tint must match exactly.
  EXPECT_LT(math::Angle(a->turn, b->turn), 1e-3f);
  EXPECT_EQ(b->target.Get(), &second.transform().Find("Body/Head")->gameObject());
}

TEST_F(JsonRoundTripTest, AssetsWriteTheirFields) {
  auto config = assets().Load<ContentTestConfig>("configs/game.asset.json");
  ASSERT_TRUE(config);
  json out;
  JsonFieldWriter writer(out);
  config->VisitFields(writer);
  EXPECT_EQ(out, json::parse(R"({"lives": 7, "gravity": -20.5, "title": "Night run",
                                 "speeds": {"Idle": 0.0, "Alert": 6.5}, "fallback": "configs/base.asset.json"})"));
}

TEST_F(JsonRoundTripTest, FloatsAreWrittenShortAndExact) {
  struct Case {
    float value;
    // 16777217 is 2^24 + 1, which a float cannot hold; the literal is already 16777216 before it
    // is written.
    const char* text;
  } cases[] = {{0.1f, "0.1"}, {-9.81f, "-9.81"}, {1.f / 3.f, "0.33333334"}, {1e-7f, "1e-07"}, {16777217.f, "16777216.0"}};
  for (const auto& c : cases) {
    json j = JsonFieldWriter::Number(c.value);
    EXPECT_EQ(j.dump(), c.text);
    EXPECT_EQ(static_cast<float>(json::parse(j.dump()).get<double>()), c.value) << c.text;
  }
}

TEST_F(JsonRoundTripTest, ReferencesOutsideTheWrittenHierarchyAreWrittenAsNull) {
  auto gun = assets().Load<Template>("prefabs/gun.prefab.json");
  SceneObject& a = Instantiate(*gun);
  SceneObject& b = Instantiate(*gun);
  auto* marker = a.GetComponent<ContentMarker>();
  // Both guns come from one template and share their names, but `b` is not below `a`, the root
  // given to the writer.
  marker->other = Ref<SceneObject>(&b);
  json out;
  JsonFieldWriter writer(out, &a);
  marker->VisitFields(writer);
  EXPECT_EQ(out, json::parse(R"({"id": 1, "other": null})"));
}

}  // namespace
}  // namespace engine::testing

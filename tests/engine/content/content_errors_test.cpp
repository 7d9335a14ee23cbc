/*
 * Feeds the asset database broken content and checks the exact lines it reports. The table pairs
 * one faulty file with its one expected line; the parameterised test writes that file to a fresh
 * root, loads it, and checks that nothing was returned or built and that a second try fails too.
 * The tests after it cover requests made from code, several errors in one file, null references,
 * numeric limits and nesting depth. Errors go to the log unless the caller passes its own
 * diagnostics, and the tests use both ways.
 */
#include <gtest/gtest.h>

#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {

struct ErrorCase {
  // Printed with a failure, since the test's own name carries just the row number.
  const char* why;
  const char* file;  // written to a fresh content root, then loaded
  const char* text;
  const char* line;  // the one error line expected
};

// Each row is one error class a user meets; the line must name the file and the JSON pointer.
const ErrorCase kCases[] = {
    {"missing referenced file", "prefabs/a.prefab.json",
     R"({"components": [{"type": "ContentProbe", "config": "configs/none.asset.json"}]})",
     "prefabs/a.prefab.json: /components/0/config: missing file 'configs/none.asset.json'"},
    {"reference climbing out of the root", "prefabs/a.prefab.json",
     R"({"components": [{"type": "ContentProbe", "config": "../outside.asset.json"}]})",
     "prefabs/a.prefab.json: /components/0/config: path '../outside.asset.json' refused: it leaves the content root"},
    {"absolute reference", "prefabs/a.prefab.json",
     R"({"children": [{"template": "/etc/passwd"}]})",
     "prefabs/a.prefab.json: /children/0/template: absolute path '/etc/passwd' refused: content paths are relative "
     "to the content root"},
    {"malformed JSON", "prefabs/a.prefab.json", "{\n  \"name\": \"A\",\n  \"components\": [{\"count\": 1,, }]\n}",
     "prefabs/a.prefab.json: /components/0: malformed JSON at line 3, column 30: syntax error while parsing object "
     "key - unexpected ','; expected string literal"},
    {"unknown component type", "prefabs/a.prefab.json", R"({"children": [{"components": [{"type": "Nope"}]}]})",
     "prefabs/a.prefab.json: /children/0/components/0/type: unknown component type 'Nope'"},
    {"unknown field", "prefabs/a.prefab.json", R"({"components": [{"type": "ContentProbe", "sped": 1}]})",
     "prefabs/a.prefab.json: /components/0/sped: unknown field 'sped' of engine::testing::ContentProbe"},
    {"unknown field in a nested struct", "prefabs/a.prefab.json",
     R"({"components": [{"type": "ContentProbe", "ranges": [{}, {"mni": 1}]}]})",
     "prefabs/a.prefab.json: /components/0/ranges/1/mni: unknown field 'mni'"},
    {"unknown key of an object", "prefabs/a.prefab.json", R"({"name": "A", "compnents": []})",
     "prefabs/a.prefab.json: /compnents: unknown field 'compnents' of the object"},
    {"wrong value type", "prefabs/a.prefab.json", R"({"components": [{"type": "ContentProbe", "count": "3"}]})",
     "prefabs/a.prefab.json: /components/0/count: expected an integer, got a string"},
    {"wrong vector size", "prefabs/a.prefab.json", R"({"transform": {"position": [1, 2]}})",
     "prefabs/a.prefab.json: /transform/position: expected an array of 3 numbers, got 2 elements"},
    {"fraction for an integer", "prefabs/a.prefab.json", R"({"components": [{"type": "ContentProbe", "count": 1.5}]})",
     "prefabs/a.prefab.json: /components/0/count: expected an integer, got 1.5"},
    {"unknown enum name", "prefabs/a.prefab.json", R"({"components": [{"type": "ContentProbe", "mode": "Asleep"}]})",
     "prefabs/a.prefab.json: /components/0/mode: unknown value 'Asleep' (expected one of Idle, Patrol, Alert)"},
    {"unknown enum map key", "prefabs/a.prefab.json",
     R"({"components": [{"type": "ContentProbe", "speeds": {"Run": 1}}]})",
     "prefabs/a.prefab.json: /components/0/speeds/Run: unknown key 'Run' (expected one of Idle, Patrol, Alert)"},
    {"reference resolving to nothing", "prefabs/a.prefab.json",
     R"({"components": [{"type": "ContentProbe", "target": "Body/Nose"}], "children": [{"name": "Body"}]})",
     "prefabs/a.prefab.json: /components/0/target: reference 'Body/Nose' resolves to nothing: no such object in "
     "this template"},
    {"component reference to an object without it", "prefabs/a.prefab.json",
     R"({"components": [{"type": "ContentProbe", "marker": "Body"}], "children": [{"name": "Body"}]})",
     "prefabs/a.prefab.json: /components/0/marker: reference 'Body' resolves to nothing: the object has no "
     "engine::testing::ContentMarker"},
    {"unknown layer", "prefabs/a.prefab.json", R"({"layer": "Ghosts"})",
     "prefabs/a.prefab.json: /layer: unknown layer 'Ghosts'"},
    {"override of a missing object", "prefabs/a.prefab.json",
     R"({"children": [{"template": "prefabs/b.prefab.json", "overrides": {"Arm": {"active": false}}}]})",
     "prefabs/a.prefab.json: /children/0/overrides/Arm: no object 'Arm' in the instance of 'prefabs/b.prefab.json'"},
    {"nested template with its own error", "prefabs/a.prefab.json",
     R"({"children": [{"template": "prefabs/broken.prefab.json"}]})",
     "prefabs/broken.prefab.json: /components/0/speed: expected a number, got a boolean"},
    {"template nesting itself", "prefabs/a.prefab.json", R"({"children": [{"template": "prefabs/a.prefab.json"}]})",
     "prefabs/a.prefab.json: /children/0/template: circular reference to 'prefabs/a.prefab.json'"},
    {"asset of the wrong class", "prefabs/a.prefab.json",
     R"({"components": [{"type": "ContentProbe", "config": "prefabs/b.prefab.json"}]})",
     "prefabs/a.prefab.json: /components/0/config: 'prefabs/b.prefab.json' is a engine::Template, expected "
     "engine::testing::ContentTestConfig"},
    {"configuration asset without a type", "configs/a.asset.json", R"({"lives": 1})",
     "configs/a.asset.json: missing \"type\": the asset class to load, such as \"CoreConfig\""},
    {"configuration asset of an unknown type", "configs/a.asset.json", R"({"type": "NoSuchConfig"})",
     "configs/a.asset.json: /type: unknown asset type 'NoSuchConfig'"},
    {"configuration asset field of the wrong type", "configs/a.asset.json",
     R"({"type": "ContentTestConfig", "speeds": {"Idle": "fast"}})",
     "configs/a.asset.json: /speeds/Idle: expected a number, got a string"},
    {"object reference outside a template", "configs/a.asset.json", R"({"type": "ContentTestConfig", "fallback": 3})",
     "configs/a.asset.json: /fallback: expected a content path or null, got an integer"},
    {"material with a bad colour", "materials/a.material.json", R"({"color": "#12345"})",
     "materials/a.material.json: /color: expected an array of 4 numbers or a colour \"#RRGGBB\" / \"#RRGGBBAA\", "
     "got \"#12345\""},
    {"scene with a bad root", "scenes/a.scene.json", R"({"objects": [{"template": 5}]})",
     "scenes/a.scene.json: /objects/0/template: expected the content path of a template, got an integer"},
    {"unknown kind of file", "notes/a.json", R"({})",
     "notes/a.json: unknown kind of content file (expected *.prefab.json, *.scene.json, *.material.json or "
     "*.asset.json)"},
};

// Built on EngineTest and not on ContentTest, because each row needs a database over its own
// temporary root instead of the shared fixtures. The log and the engine come from that base.
class ContentErrorsTest : public EngineTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ContentErrorsTest, OneLineNamingFileAndPointerAndNothingBuilt) {
  const ErrorCase& c = GetParam();
  TempDir root;
  // Written before the two helper files below, so a row must not use either of their names or its
  // text would be replaced.
  root.Write(c.file, c.text);
  // A valid template for rows that need one. It has a child Hand but no Arm, which makes the
  // override of Arm fail, and it is a Template, which makes it the wrong class for a config
  // reference.
  root.Write("prefabs/b.prefab.json", R"({"name": "B", "children": [{"name": "Hand"}]})");
  // Fails by itself when another template nests it. The row that does so expects the line to name
  // this file and its field, with no second line for the file that nests it.
  root.Write("prefabs/broken.prefab.json", R"({"components": [{"type": "ContentProbe", "speed": true}]})");
  AssetDatabase assets(root.path());
  // Tells the database which class a *.material.json file is loaded into, which the colour row
  // relies on.
  assets.SetMaterialType(&TypeKeyOf<ContentTestMaterial>());

  // Asks for the base class, so no row can fail merely because the wrong class was requested; the
  // error has to come from the content.
  auto asset = assets.LoadAsset(c.file, TypeKeyOf<Asset>());
  EXPECT_EQ(asset, nullptr) << c.why;
  // Compares the whole list, so a follow-on error after the expected line fails the test as well.
  EXPECT_EQ(log().Lines(LogLevel::Error), std::vector<std::string>{c.line}) << c.why;
  // Loading on its own must leave the scene empty, even where the fault sits deep inside a
  // template.
  EXPECT_EQ(engine().activeScene().rootCount(), 0) << c.why;

  // A failed file stays failed for the run, and says so instead of loading half of it.
  log().Clear();
  // The log was cleared just before, so the line counted next belongs to this second load. Its
  // wording is left open, as it may differ from the first report.
  EXPECT_EQ(assets.LoadAsset(c.file, TypeKeyOf<Asset>()), nullptr);
  ASSERT_EQ(log().Lines(LogLevel::Error).size(), 1u) << c.why;
}

// Makes one test per row, numbered from 0, so a row inserted in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Cases, ContentErrorsTest, ::testing::ValuesIn(kCases));

// The inherited database reads the shared fixtures. Tests that need special files build a second
// one over a TempDir, and both report to the same log.
class ContentLoadTest : public ContentTest {};

TEST_F(ContentLoadTest, MissingFileFromCodeNamesIt) {
  // No file refers to this path, so the request itself stands in the place of the source: the path
  // appears twice in the line, with no JSON pointer between.
  EXPECT_EQ(assets().Load<Template>("prefabs/none.prefab.json"), nullptr);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"prefabs/none.prefab.json: missing file 'prefabs/none.prefab.json'"});
}

TEST_F(ContentLoadTest, WrongClassFromCode) {
  // The file is a valid template, so only the class check can refuse it.
  EXPECT_EQ(assets().Load<ContentTestConfig>("prefabs/gun.prefab.json"), nullptr);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            std::vector<std::string>{"prefabs/gun.prefab.json: 'prefabs/gun.prefab.json' is a engine::Template, "
                                     "expected engine::testing::ContentTestConfig"});
  // The file itself loaded fine and stays usable as what it is.
  EXPECT_NE(assets().Load<Template>("prefabs/gun.prefab.json"), nullptr);
}

TEST_F(ContentLoadTest, EveryErrorOfAFileIsReported) {
  TempDir root;
  // Four faults in one file: a layer of the wrong type, a count of the wrong type, a field that
  // does not exist and a component type that does not exist.
  root.Write("prefabs/a.prefab.json", R"({
    "layer": 3,
    "components": [{"type": "ContentProbe", "count": true, "nope": 1}, {"type": "Missing"}]
  })");
  AssetDatabase db(root.path());
  ContentDiagnostics errors;
  EXPECT_EQ(db.LoadAsset("prefabs/a.prefab.json", TypeKeyOf<Template>(), errors), nullptr);
  // The order is not that of the file: the unknown type of component 1 comes before the field
  // errors of component 0. The lists are compared element by element, so a loader change that
  // reorders its steps shows up here.
  EXPECT_EQ(errors.Lines(), (std::vector<std::string>{
                                "prefabs/a.prefab.json: /layer: expected a string, got an integer",
                                "prefabs/a.prefab.json: /components/1/type: unknown component type 'Missing'",
                                "prefabs/a.prefab.json: /components/0/count: expected an integer, got a boolean",
                                "prefabs/a.prefab.json: /components/0/nope: unknown field 'nope' of "
                                "engine::testing::ContentProbe",
                            }));
  // Collected, not logged.
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(ContentLoadTest, UnsetReferencesStayNullWithoutAnError) {
  TempDir root;
  // Covers three ways to leave a reference unset: an explicit null, a null inside a list, and
  // `marker`, which is not mentioned at all.
  root.Write("prefabs/a.prefab.json",
             R"({"components": [{"type": "ContentProbe", "target": null, "config": null, "targets": [null]}]})");
  AssetDatabase db(root.path());
  auto t = db.Load<Template>("prefabs/a.prefab.json");
  ASSERT_TRUE(t);
  SceneObject& o = Instantiate(*t);
  auto* p = o.GetComponent<ContentProbe>();
  EXPECT_FALSE(p->target);
  EXPECT_FALSE(p->marker);  // not given at all
  EXPECT_FALSE(p->config);
  // The null entry must still take its place in the list. Dropping it would shift the references
  // after it to other indexes.
  ASSERT_EQ(p->targets.size(), 1u);
  EXPECT_FALSE(p->targets[0]);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

// Numbers are checked against the range of the member they fill, not just against what JSON
// allows.
TEST_F(ContentLoadTest, ValuesAtTheLimits) {
  TempDir root;
  // The lowest 32-bit integer, and a number just under the largest float, about 3.4e38; both must
  // load.
  root.Write("configs/ok.asset.json", R"({"type": "ContentTestConfig", "lives": -2147483648, "gravity": 3.0e38})");
  // One more than the largest 32-bit integer, 2147483647. It must be refused, not wrapped round to
  // a negative number.
  root.Write("configs/big.asset.json", R"({"type": "ContentTestConfig", "lives": 2147483648})");
  // Fits a double but not a float, so it would become infinity if it were simply narrowed.
  root.Write("configs/huge.asset.json", R"({"type": "ContentTestConfig", "gravity": 1e39})");
  // Written with a decimal point but whole, so an integer field takes it, while 1.5 is refused in
  // the table above.
  root.Write("configs/whole.asset.json", R"({"type": "ContentTestConfig", "lives": 4.0})");
  AssetDatabase db(root.path());
  auto ok = db.Load<ContentTestConfig>("configs/ok.asset.json");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->lives, std::numeric_limits<int>::min());
  EXPECT_EQ(db.Load<ContentTestConfig>("configs/whole.asset.json")->lives, 4);
  EXPECT_FALSE(db.Load<ContentTestConfig>("configs/big.asset.json"));
  EXPECT_FALSE(db.Load<ContentTestConfig>("configs/huge.asset.json"));
  // Holds lines for the two refused files only, in the order they were loaded, which also shows
  // that the other two logged nothing.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"configs/big.asset.json: /lives: integer 2147483648 is out of range",
                                      "configs/huge.asset.json: /gravity: number 1e+39 is out of range"}));
}

TEST_F(ContentLoadTest, DeepNestingIsRefused) {
  TempDir root;
  std::string deep;
  // 200 levels are well past the limit of 128. The brackets are balanced, so the text is valid
  // JSON and depth is what stops the parser.
  for (int i = 0; i < 200; ++i) deep += "[";
  for (int i = 0; i < 200; ++i) deep += "]";
  root.Write("configs/deep.asset.json", R"({"type": "ContentTestConfig", "title": )" + deep + "}");
  AssetDatabase db(root.path());
  EXPECT_FALSE(db.Load<ContentTestConfig>("configs/deep.asset.json"));
  auto lines = log().Lines(LogLevel::Error);
  // One line is expected although an array would also be the wrong type for the title: the depth
  // error ends the matter.
  ASSERT_EQ(lines.size(), 1u);
  // Each level of nesting adds another /0 to the pointer, so only its start is compared and not
  // the whole long path.
  EXPECT_EQ(lines[0].rfind("configs/deep.asset.json: /title/0/0/0", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("JSON nested deeper than 128 levels"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace engine::testing

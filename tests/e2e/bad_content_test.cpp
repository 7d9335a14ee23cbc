// Bad content, one fault at a time, in the real game: a copy of the shipped content with one fault
// planted, started headless in this process. Every error class of the content loader gives its one line
// (file, JSON pointer, what was expected), and the game stays usable: either the loading screen shows
// that line and the run ends cleanly when asked; or, for a level the game refuses, the line is logged
// and the main menu stays usable; or, for faults the game can play without, the line is logged and the
// main menu's play button starts a round.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/content_root.hpp"
#include "engine/content/json_document.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window_events.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_core/app_core.hpp"
#include "game/ui/kit/ui_button.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "tests/e2e/game_process.hpp"
#include "tests/e2e/game_run.hpp"

namespace game::e2e {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Planting helpers: each changes one thing in one file of the copied tree.
using Plant = std::function<void(const fs::path& content)>;

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

json ReadJson(const fs::path& file) {
  return json::parse(ReadFile(file));
}

// The value at `pointer` set to `value` (created if absent).
Plant Set(std::string file, std::string pointer, json value) {
  return [=](const fs::path& c) {
    json doc = ReadJson(c / file);
    doc[json::json_pointer(pointer)] = value;
    WriteText(c / file, doc.dump(1));
  };
}

// The member or element at `pointer` removed.
Plant Remove(std::string file, std::string pointer) {
  return [=](const fs::path& c) {
    json doc = ReadJson(c / file);
    json::json_pointer at(pointer);
    json& parent = doc[at.parent_pointer()];
    if (parent.is_array())
      parent.erase(std::stoul(at.back()));
    else
      parent.erase(at.back());
    WriteText(c / file, doc.dump(1));
  };
}

// The first `from` in the file's text replaced by `to` (for text that is no longer JSON).
Plant Replace(std::string file, std::string from, std::string to) {
  return [=](const fs::path& c) {
    std::string text = ReadFile(c / file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    WriteText(c / file, text.replace(at, from.size(), to));
  };
}

// `value` inserted at the front of the array at `pointer`.
Plant Prepend(std::string file, std::string pointer, json value) {
  return [=](const fs::path& c) {
    json doc = ReadJson(c / file);
    json& list = doc[json::json_pointer(pointer)];
    list.insert(list.begin(), value);
    WriteText(c / file, doc.dump(1));
  };
}

Plant Append(std::string file, std::string pointer, json value) {
  return [=](const fs::path& c) {
    json doc = ReadJson(c / file);
    doc[json::json_pointer(pointer)].push_back(value);
    WriteText(c / file, doc.dump(1));
  };
}

enum class Outcome {
  // The loading screen shows "The game cannot start." and the line; the run ends with status 1.
  CannotStart,
  // The line is in the log; the main menu shows and its play button starts a round.
  Plays,
  // A level the game refuses: the line is in the log, the main menu shows, and its play button tries the
  // level again (the line is logged again) and stays in the menu instead of opening a round on nothing.
  LevelRefused,
};

struct Fault {
  const char* errorClass;
  Plant plant;
  std::string line;
  Outcome outcome = Outcome::CannotStart;
  // Simulated seconds the outcome may take (a manager that gives up makes the others wait 30 s).
  double within = 2.0;
};

const std::string kCurves = "configs/curves.asset.json";
const std::string kCore = "configs/core.asset.json";
const std::string kDev = "configs/dev.asset.json";
const std::string kLevels = "configs/levels.asset.json";
const std::string kMConfig = "prefabs/managers/m_config.prefab.json";
const std::string kHero = "prefabs/hero/hero.prefab.json";
const std::string kEnemy = "prefabs/enemies/enemy.prefab.json";
const std::string kTraining = "levels/training.prefab.json";

// "/x/0/0/.../0": where the parser stops in an array nested one level too deep under "x".
std::string TooDeepPointer() {
  std::string p = "/x";
  for (int i = 0; i < engine::kMaxJsonDepth - 1; ++i) p += "/0";
  return p;
}

std::size_t ShippedLevelCount() {
  return ReadJson(engine::ContentRoot::DefaultDir() / kLevels)["Levels"].size();
}

std::vector<Fault> Faults() {
  const std::string deep = std::string(engine::kMaxJsonDepth, '[') + std::string(engine::kMaxJsonDepth, ']');
  return {
      // Files that are not JSON, or not the JSON a content file is.
      {"malformed JSON, with its line, column and pointer",
       Replace(kCurves, "\"Preset1\": [", "\"Preset1\": [,"),
       kCurves +
           ": /CurvePresets/Preset1: malformed JSON at line 4, column 17: syntax error while parsing value - "
           "unexpected ','; expected '[', '{', or a literal"},
      {"JSON nested too deep", Replace(kDev, "{", "{\"x\": " + deep + ", "),
       kDev + ": " + TooDeepPointer() + ": JSON nested deeper than " + std::to_string(engine::kMaxJsonDepth) +
           " levels"},
      {"a file that is not an object", [](const fs::path& c) { WriteText(c / kDev, "[1, 2]"); },
       kDev + ": expected an object, got an array"},

      // Configuration assets: their class.
      {"an asset without \"type\"", Remove(kDev, "/type"),
       kDev + ": missing \"type\": the asset class to load, such as \"CoreConfig\""},
      {"an unknown asset type", Set(kCore, "/type", "CoreConfiguration"),
       kCore + ": /type: unknown asset type 'CoreConfiguration'"},
      {"a type that is no configuration asset", Set(kDev, "/type", "CEnemy"),
       kDev + ": /type: 'CEnemy' is not a configuration asset class"},

      // Fields.
      {"a field of the wrong type", Set(kCore, "/hookMaxLength", "long"),
       kCore + ": /hookMaxLength: expected a number, got a string"},
      {"an integer out of range", Set(kCore, "/ropeQuality", 99999999999LL),
       kCore + ": /ropeQuality: integer 99999999999 is out of range"},
      {"a vector with too few elements", Set(kLevels, "/LevelSpawnPosition", json::array({0, 0})),
       kLevels + ": /LevelSpawnPosition: expected an array of 3 numbers, got 2 elements"},
      {"an unknown field", Set(kCore, "/hookMaxLenght", 3),
       kCore + ": /hookMaxLenght: unknown field 'hookMaxLenght' of game::CoreConfig"},
      {"an unknown enum value", Set(kLevels, "/WhenAllLevelsCompletedChoose", "Sometimes"),
       kLevels + ": /WhenAllLevelsCompletedChoose: unknown value 'Sometimes' (expected one of RandomFromAll, "
                 "LoopAll, RandomFromInterval, LoopInterval)"},
      {"an unknown key of an enum-keyed map", Set(kCurves, "/CurvePresets/Preset9", json::array()),
       kCurves + ": /CurvePresets/Preset9: unknown key 'Preset9' (expected one of Preset1, Preset2)"},

      // Curves.
      {"a curve that is not a list of keyframes",
       Set(kCurves, "/CurvePresets/Preset1", json::object({{"time", 0}})),
       kCurves + ": /CurvePresets/Preset1: expected an array of keyframes, got an object"},
      {"a keyframe that is not an object", Set(kCurves, "/CurvePresets/Preset1/1", 3),
       kCurves + ": /CurvePresets/Preset1/1: expected a keyframe object {\"time\", \"value\", \"inTangent\", "
                 "\"outTangent\"}, got an integer"},
      {"a keyframe time that is not a number", Set(kCurves, "/CurvePresets/Preset1/1/time", "late"),
       kCurves + ": /CurvePresets/Preset1/1/time: expected a number, got a string"},
      {"an unknown keyframe field", Set(kCurves, "/CurvePresets/Preset1/0/speed", 1),
       kCurves +
           ": /CurvePresets/Preset1/0/speed: unknown field 'speed' of a keyframe (expected time, value, "
           "inTangent, outTangent)"},

      // Templates: objects and components.
      {"an unknown component type", Set(kHero, "/components/3/type", "CPlayerr"),
       kHero + ": /components/3/type: unknown component type 'CPlayerr'"},
      {"a component without \"type\"", Remove(kHero, "/components/3/type"),
       kHero + ": /components/3: component without a \"type\""},
      {"an unknown layer", Set(kEnemy, "/layer", "Enemies"), kEnemy + ": /layer: unknown layer 'Enemies'"},

      // References to files.
      {"a missing referenced file", Set(kMConfig, "/components/0/_curvesConfig", "configs/curvez.asset.json"),
       kMConfig + ": /components/0/_curvesConfig: missing file 'configs/curvez.asset.json'"},
      {"a reference to an asset of another class", Set(kMConfig, "/components/0/_curvesConfig", kDev),
       kMConfig + ": /components/0/_curvesConfig: 'configs/dev.asset.json' is a game::DevConfig, expected "
                  "game::CurvesConfig"},
      {"a path that leaves the content root",
       Set(kMConfig, "/components/0/_curvesConfig", "../curves.asset.json"),
       kMConfig +
           ": /components/0/_curvesConfig: path '../curves.asset.json' refused: it leaves the content root"},
      {"an absolute path", Set(kMConfig, "/components/0/_curvesConfig", "/etc/passwd"),
       kMConfig +
           ": /components/0/_curvesConfig: absolute path '/etc/passwd' refused: content paths are relative "
           "to the content root"},
      {"a file of an unknown kind", Set(kMConfig, "/components/0/_curvesConfig", "configs/tuning.md"),
       "configs/tuning.md: unknown kind of content file (expected *.prefab.json, *.scene.json, "
       "*.material.json or "
       "*.asset.json)"},

      // References to objects, instances and overrides.
      {"an object reference to nothing", Set(kHero, "/components/6/_aimObjT", "AimTargett"),
       kHero + ": /components/6/_aimObjT: reference 'AimTargett' resolves to nothing: no such object in this "
               "template"},
      {"an object reference to an object without the component",
       Set(kHero, "/components/4/_animator", "AimTarget"),
       kHero + ": /components/4/_animator: reference 'AimTarget' resolves to nothing: the object has no "
               "engine::Animator"},
      {"a template that contains itself", Append(kEnemy, "/children", json::object({{"template", kEnemy}})),
       kEnemy + ": /children/3/template: circular reference to 'prefabs/enemies/enemy.prefab.json'"},
      {"an override of an object the instance lacks",
       Prepend(
           kTraining, "/children",
           json::object({{"template", kEnemy}, {"overrides", json::object({{"Nobody", json::object()}})}})),
       kTraining + ": /children/0/overrides/Nobody: no object 'Nobody' in the instance of '" + kEnemy + "'"},

      // What the game needs beyond loading: the level list and the managers' configuration.
      {"an empty level list", Set(kLevels, "/Levels", json::array()),
       "no level for progress 0: the level list is empty"},
      {"a level without LevelData", Set(kLevels, "/Levels/0", "prefabs/enemies/bullet.prefab.json"),
       "level template prefabs/enemies/bullet.prefab.json has no LevelData at its root"},
      {"a manager without its required configuration", Remove(kMConfig, "/components/0/_coreConfig"),
       "MWorld has no LevelsConfig: MConfig did not register", Outcome::CannotStart, 32.0},

      // Levels the game refuses whole (the level check MWorld runs before play).
      {"a level without a hero", Remove(kTraining, "/children/3"),
       "Level " + kTraining + " refused: Training: the level has no hero (an object with CPlayer)",
       Outcome::LevelRefused},
      {"a hero whose start is on no perch",
       Set(kTraining, "/children/3/transform/position", json::array({0, 20, 0})),
       "Level " + kTraining +
           " refused: Training/Hero: no perch under the hero's start (nothing within 1 m below it)",
       Outcome::LevelRefused},
      {"a perch no rope shot reaches",
       Set(kTraining, "/children/1/children/4/transform/position", json::array({-10, 60, 5})),
       "Level " + kTraining +
           " refused: Training/Perches/PerchWest: no rope shot reaches the perch from the start or a perch "
           "reached "
           "from it (the aim reaches 24 m from the camera, 6 m behind the hero; each perch in plain sight)",
       Outcome::LevelRefused},
      {"a guard off the navigation mesh",
       Set(kTraining, "/children/2/children/0/transform/position", json::array({40, 0, 1})),
       "Level " + kTraining +
           " refused: Training/Enemies/SentryA: the enemy does not stand on the navigation mesh (its agent "
           "would "
           "stay off it)",
       Outcome::LevelRefused},

      // Faults the game plays without.
      {"a manager without an optional service's configuration",
       Remove("prefabs/managers/m_sound.prefab.json", "/components/0/_soundsConfig"),
       "[SoundManager]: SoundConfig is not stated", Outcome::Plays, 32.0},
      {"a level list whose interval leaves the list",
       Set(kLevels, "/Interval", json::object({{"x", 1}, {"y", ShippedLevelCount() + 4}})),
       kLevels + ": Interval (1, " + std::to_string(ShippedLevelCount() + 4) +
           ") must satisfy 0 <= x <= y < " + std::to_string(ShippedLevelCount()) + " for LoopInterval",
       Outcome::Plays},
      {"a synthesised sound out of its range", Set("sounds/jump.asset.json", "/pitch", -5),
       "[SynthesisedClip]: sounds/jump.asset.json: pitch: expected 0.25..4", Outcome::Plays},
  };
}

// Error lines that hold `line` (behaviours put their class name in front).
std::size_t ErrorsHolding(const engine::LogCapture& log, const std::string& line) {
  std::size_t n = 0;
  for (const std::string& l : log.Lines(engine::LogLevel::Error))
    if (l.find(line) != std::string::npos) ++n;
  return n;
}

bool LoggedError(const engine::LogCapture& log, const std::string& line) {
  return ErrorsHolding(log, line) > 0;
}

bool GameplayWindowCurrent() {
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  corvane::UIWindow* w = ui ? ui->CurrentWindow().Value().Get() : nullptr;
  return w && &w->GetType() == &UIWGameplay::StaticType();
}

// A tap on the main window's play button, through the pointer events a player's finger makes.
bool TapPlay() {
  auto* main = corvane::UIM::ResolveUIEntity<UIWMain>();
  if (!main) return false;
  auto buttons = main->gameObject().GetComponentsInChildren<UIButton>();
  if (buttons.size() != 1) return false;
  auto* rect = buttons[0]->gameObject().transformAs<engine::RectTransform>();
  if (!rect) return false;
  engine::Vec3 corners[4];
  rect->GetWorldCorners(corners);
  const engine::Vec2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
  engine::Input::PointerDown(centre, 0);
  engine::Input::PointerUp(centre, 0);
  return true;
}

// One row: a failed assertion ends the row, not the table.
void Check(const Fault& fault) {
  ScratchDir dir("bad-content");
  GameOptions options = HeadlessOptions(dir.path() / "data");
  options.contentDir = dir.path() / "content";
  fs::copy(engine::ContentRoot::DefaultDir(), options.contentDir, fs::copy_options::recursive);
  fault.plant(options.contentDir);
  engine::LogCapture log;
  GameApp app(options);

  if (fault.outcome == Outcome::CannotStart) {
    ASSERT_TRUE(RunUntil(
        app, [&] { return ShowsFailure(app); }, fault.within))
        << "the loading screen shows no error; last log line: "
        << (log.Lines().empty() ? std::string() : log.Lines().back());
    EXPECT_EQ(app.StartFailure(), fault.line);
    EXPECT_EQ(LoadingText(app)->text().rfind("The game cannot start.\n\n" + fault.line, 0), 0u)
        << LoadingText(app)->text();
    EXPECT_TRUE(LoggedError(log, fault.line));
    EXPECT_FALSE(AppCore::AppInitialized().Value());
    // Asked to quit (a window close, a signal), the run stops and says why it failed.
    engine::WindowEvents::RequestQuit(app.engine(), "window closed");
    const int frames = engine::Time::frameCount();
    app.engine().RunFor(1.0);
    EXPECT_EQ(engine::Time::frameCount(), frames);
    EXPECT_EQ(app.ReportEnd(), 1);
  } else if (fault.outcome == Outcome::LevelRefused) {
    ASSERT_TRUE(RunUntil(app, AtMainMenu, fault.within + 10.0)) << "the main menu never shows";
    const std::size_t reported = ErrorsHolding(log, fault.line);
    EXPECT_GE(reported, 1u) << "missing: " << fault.line;
    ASSERT_TRUE(TapPlay()) << "no play button in the main window";
    EXPECT_TRUE(RunUntil(
        app, [&] { return ErrorsHolding(log, fault.line) > reported; }, 3.0))
        << "the play button does not try the level again";
    RunUntil(app, GameplayWindowCurrent, 3.0);
    EXPECT_FALSE(GameplayWindowCurrent()) << "a round opened on a refused level";
    EXPECT_TRUE(RunUntil(app, AtMainMenu, 3.0)) << "the menu does not come back";
    EXPECT_EQ(app.ReportEnd(), 0);
  } else {
    ASSERT_TRUE(RunUntil(app, AtMainMenu, fault.within + 10.0)) << "the main menu never shows";
    EXPECT_TRUE(LoggedError(log, fault.line)) << "missing: " << fault.line;
    ASSERT_TRUE(TapPlay()) << "no play button in the main window";
    EXPECT_TRUE(RunUntil(app, GameplayWindowCurrent, 3.0)) << "the play button does not start a round";
    EXPECT_EQ(app.ReportEnd(), 0);
  }
}

TEST(BadContent, EachErrorClassGivesItsLineAndLeavesTheGameUsable) {
  engine::Log::SetConsoleEnabled(false);
  for (const Fault& fault : Faults()) {
    SCOPED_TRACE(fault.errorClass);
    Check(fault);
  }
}

}  // namespace
}  // namespace game::e2e

#pragma once
// Screen tests on the real engine, headless: the game services, the gesture input, the operations and
// the UI manager with the shipped templates (or variants of them made by template overrides), on a
// 540 x 960 screen with an event system. A player's touches go in through engine::Input, one frame per
// event, and reach the screens through the event system.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.hpp"
#include "engine/audio/null_audio_backend.hpp"
#include "engine/content/template.hpp"
#include "engine/content/template_compiler.hpp"
#include "engine/platform/haptics.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/recording_url_opener.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/operations/operations.hpp"
#include "framework/core/ui/ui_config.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "framework/modules/input/m_input.hpp"
#include "game/app_core/game_screens.hpp"
#include "game/app_operations/open_main_menu_operation.hpp"
#include "game/app_operations/show_rate_us_operation.hpp"
#include "game/configs/app_parameters.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {

class ScreensTest : public ServicesTest {
 protected:
  static constexpr int kWidth = 540;
  static constexpr int kHeight = 960;

  ScreensTest() : audio_(std::make_unique<engine::NullAudioBackend>()), levelInMenu_(game::AppParameters::LoadLevelInMenu()) {
    engine::Input::Reset();
    engine::Screen::SetSize(kWidth, kHeight);
    auto opener = std::make_unique<engine::RecordingUrlOpener>();
    opener_ = opener.get();
    previousOpener_ = engine::UrlOpener::Install(std::move(opener));
    auto haptics = std::make_unique<engine::RecordingHaptics>(/*supportsPatterns=*/true, /*available=*/true);
    haptics_ = haptics.get();
    previousHaptics_ = engine::Haptics::Install(std::move(haptics));
    game::AppParameters::SetLoadLevelInMenu(true);
  }
  ~ScreensTest() override {
    game::AppParameters::SetLoadLevelInMenu(levelInMenu_);
    engine::Input::Reset();
    engine::Screen::Reset();
    engine::UrlOpener::Install(std::move(previousOpener_));
    engine::Haptics::Install(std::move(previousHaptics_));
  }

  // A shipped template.
  engine::AssetRef<engine::Template> Shipped(const std::string& path) {
    auto t = assets().Load<engine::Template>(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }
  // A shipped template with overrides, as a content file would write them: {"Path/Below": {...}}.
  engine::AssetRef<engine::Template> Variant(const std::string& path, const nlohmann::json& overrides) {
    return Compile({{"template", path}, {"overrides", overrides}});
  }
  // A template written here, in the format of a content file.
  engine::AssetRef<engine::Template> Compile(const nlohmann::json& doc) {
    auto t = std::make_shared<engine::Template>();
    engine::ContentDiagnostics errors;
    engine::TemplateCompiler(assets(), "test template", errors, t->prototype()).CompileTemplate(doc, "Test");
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? std::string() : errors.errors().front().Line());
    return t;
  }

  // The game's services and screens: everything the windows and panels resolve, and a UI manager that
  // creates `templates` at start-up. The screen fade starts clear.
  // `inputSetup` sets the gesture input's settings before it binds them.
  corvane::UIManager& MakeScreens(std::vector<engine::AssetRef<engine::Template>> templates,
                                  const std::function<void(corvane::MInput&)>& inputSetup = {}) {
    engine().CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    MakeData();
    MakeConfig();
    MakeWorld();
    Make<game::GameScreens>("AppCore");
    Make<game::MGame>("MGame");
    MakeInput(inputSetup);
    auto ops = std::make_unique<engine::SceneObject>("Operations");
    ops->AddComponent<game::OpenMainMenuOperation>();
    ops->AddComponent<game::ShowRateUsOperation>();
    ops->AddComponent<corvane::Operations>();
    engine().activeScene().Adopt(std::move(ops));

    auto config = std::make_shared<corvane::UIConfig>();
    for (auto& t : templates) config->UIEntities.push_back({std::move(t), true});
    auto object = std::make_unique<engine::SceneObject>("UIManager", std::make_unique<engine::RectTransform>());
    object->SetLayer(corvane::UIManager::UI_LAYER);
    object->AddComponent<engine::Canvas>().SetSortingOrder(100);
    object->AddComponent<engine::CanvasScaler>();
    auto& ui = object->AddComponent<corvane::UIManager>();
    ui._uiConfig = config;
    ui._startFaded = false;
    engine().activeScene().Adopt(std::move(object));
    Frames(2);
    return ui;
  }

  // The game's own screens: every template of the shipped UI configuration.
  corvane::UIManager& MakeGameScreens() {
    std::vector<engine::AssetRef<engine::Template>> templates;
    if (auto config = assets().Load<corvane::UIConfig>("ui/game_ui.asset.json"))
      for (const corvane::UIEntityData& entry : config->UIEntities) templates.push_back(entry.Prefab);
    EXPECT_FALSE(templates.empty());
    return MakeScreens(std::move(templates));
  }
  // The shipped sound and vibration managers.
  void MakeSoundAndVibrations() {
    for (const char* path : {"prefabs/managers/m_sound.prefab.json", "prefabs/managers/m_vibrations.prefab.json"})
      engine().activeScene().Adopt(Shipped(path)->Build());
    Frames(1);
  }

  corvane::MInput& input() { return *input_; }
  game::MData& Data() { return Registered<game::MData>(); }

  template <class T>
  T& Entity() {
    auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
    T* e = ui ? ui->ResolveUIEntity<T>() : nullptr;
    if (!e) throw std::runtime_error("entity not registered");
    return *e;
  }
  // An object below `root` by path ("SafeArea/Badge/Text").
  static engine::SceneObject& Child(engine::SceneObject& root, const std::string& path) {
    engine::SceneObject* at = &root;
    std::size_t from = 0;
    while (from <= path.size()) {
      const std::size_t slash = path.find('/', from);
      const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
      engine::SceneObject* next = nullptr;
      for (int i = 0; i < at->childCount() && !next; ++i)
        if (at->GetChild(i).GetName() == name) next = &at->GetChild(i);
      if (!next) throw std::runtime_error("no object '" + path + "' below '" + root.GetName() + "'");
      at = next;
      if (slash == std::string::npos) break;
      from = slash + 1;
    }
    return *at;
  }
  template <class T>
  static T& Get(engine::SceneObject& root, const std::string& path) {
    T* c = Child(root, path).GetComponent<T>();
    if (!c) throw std::runtime_error("no component on '" + path + "'");
    return *c;
  }

  // The centre of an object's rect on the screen, in pixels.
  static engine::Vec2 CentreOf(const engine::SceneObject& o) {
    const auto* rect = o.transformAs<engine::RectTransform>();
    engine::Vec3 c[4];
    rect->GetWorldCorners(c);
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  // A finger on the object, one frame, then off it, one frame: a click.
  void Tap(const engine::SceneObject& o) { Tap(CentreOf(o)); }
  void Tap(engine::Vec2 at) {
    Press(at);
    Release(at);
  }
  void Press(engine::Vec2 at) {
    engine::Input::PointerDown(at);
    Frames(1);
  }
  void MoveTo(engine::Vec2 at) {
    engine::Input::PointerMove(at);
    Frames(1);
  }
  void Release(engine::Vec2 at) {
    engine::Input::PointerUp(at);
    Frames(1);
  }

  bool CurrentWindowIs(const engine::TypeKey& type) {
    auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
    corvane::UIWindow* w = ui ? ui->CurrentWindow().Value().Get() : nullptr;
    return w && &w->GetType() == &type;
  }
  bool Shown(const corvane::UIEntity& e) const { return e.gameObject().activeInHierarchy(); }

  engine::RecordingUrlOpener& opener() { return *opener_; }
  engine::RecordingHaptics& haptics() { return *haptics_; }

 private:
  // The gesture input on a screen-covering image of its own canvas, under the UI, as the game scene has it.
  void MakeInput(const std::function<void(corvane::MInput&)>& setup) {
    auto& canvas = engine().CreateObject("InputCanvas");
    canvas.ReplaceTransform(std::make_unique<engine::RectTransform>());
    canvas.SetLayer(corvane::UIManager::UI_LAYER);
    canvas.AddComponent<engine::Canvas>().SetSortingOrder(-100);
    canvas.AddComponent<engine::CanvasScaler>();
    auto& surface = canvas.CreateChild("InputSurface");
    surface.ReplaceTransform(std::make_unique<engine::RectTransform>());
    auto& image = surface.AddComponent<engine::Image>();
    image.rectTransform().Stretch();
    image.SetColor(engine::Color(1.f, 1.f, 1.f, 0.f));
    input_ = &Make<corvane::MInput>("MInput", [&](corvane::MInput& m) {
      m._inputImage = engine::Ref<engine::Image>(&image);
      if (setup) setup(m);
    });
  }

  engine::ScopedAudioBackend audio_;
  bool levelInMenu_;
  engine::RecordingUrlOpener* opener_ = nullptr;
  std::unique_ptr<engine::UrlOpener> previousOpener_;
  engine::RecordingHaptics* haptics_ = nullptr;
  std::unique_ptr<engine::Haptics> previousHaptics_;
  corvane::MInput* input_ = nullptr;
};

}  // namespace gametest

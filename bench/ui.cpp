// The gesture manager and the UI manager in a running engine on the simulated clock.
//
// Frame/*: one engine frame in which the event system delivers one drag event of a press in progress:
//   EventSystemOnly  the input image with nothing listening (the floor);
//   WithGestures     the same image read by MInput (every gesture computed).
// WindowCycle: opening a window with two accompanying panels, then closing it (which hides both panels),
// all without animations; templates are written to a scratch content folder by the benchmark itself.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/asset_database.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "framework/modules/input/m_input.hpp"

namespace uibench {

// The templates that WindowCycle writes name these types as "uibench::UIWBench" and so on, so
// renaming a class or the namespace means changing the JSON strings as well.
class UIWBench final : public corvane::UIWindow {
  ENGINE_OBJECT(UIWBench, corvane::UIWindow)
};
class UIPBenchA final : public corvane::UIWindowDependentPanel {
  ENGINE_OBJECT(UIPBenchA, corvane::UIWindowDependentPanel)
};
class UIPBenchB final : public corvane::UIWindowDependentPanel {
  ENGINE_OBJECT(UIPBenchB, corvane::UIWindowDependentPanel)
};

// Builds a portrait screen with one canvas, one image filling it and an event system, so the
// pointer has a single graphic to hit. The scene of `e` owns the image, so the returned reference
// must not outlive the engine.
engine::Image& MakeInputSurface(engine::Engine& e) {
  engine::Screen::SetSize(1080, 1920);
  auto& canvas = e.CreateObject("Canvas");
  canvas.ReplaceTransform(std::make_unique<engine::RectTransform>());
  canvas.AddComponent<engine::Canvas>();
  canvas.AddComponent<engine::CanvasScaler>();
  auto& surface = canvas.CreateChild("InputImage");
  surface.ReplaceTransform(std::make_unique<engine::RectTransform>());
  auto& image = surface.AddComponent<engine::Image>();
  // Filling the canvas keeps the whole drag, x from about 300 to 800 at y = 900, on the image.
  image.rectTransform().Stretch();
  e.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  return image;
}

// Press and release stay outside the timed loop, so an iteration measures one pointer move and the
// frame that handles it.
void DragFrames(benchmark::State& state, engine::Engine& e) {
  engine::Input::PointerDown(engine::Vec2(300.f, 900.f));
  e.Step();
  float x = 300.f;
  float step = 12.f;
  for (auto _ : state) {
    x += step;
    // From 300 the 42nd step reaches 804 and flips the sign; on the way back x reaches 300, then
    // 288, and flips again. One step always brings x back inside the bounds, so the sign can't
    // flip twice in a row.
    if (x > 800.f || x < 300.f) step = -step;  // back and forth, so the drag never ends
    engine::Input::PointerMove(engine::Vec2(x, 900.f));
    e.Step();
  }
  // Released at the last position, with one more frame to deliver it while the scene still exists.
  engine::Input::PointerUp(engine::Vec2(x, 900.f));
  e.Step();
}

void Frame_EventSystemOnly(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  // The input state is static, so it is cleared first; a pointer left over from an earlier
  // benchmark would otherwise carry into this one.
  engine::Input::Reset();
  engine::Engine e;
  MakeInputSurface(e);
  DragFrames(state, e);
}
BENCHMARK(Frame_EventSystemOnly)->Unit(benchmark::kMicrosecond);

// The scene and the drag match the floor benchmark, so the difference between the two is the cost
// of MInput and its one listener.
void Frame_WithGestures(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  engine::Input::Reset();
  engine::Engine e;
  engine::Image& image = MakeInputSurface(e);
  auto object = std::make_unique<engine::SceneObject>("MInput");
  auto& input = object->AddComponent<corvane::MInput>();
  // The image is assigned before the scene adopts the object, so the component already has it when
  // it enters the scene.
  input._inputImage = engine::Ref<engine::Image>(&image);
  e.activeScene().Adopt(std::move(object));
  // Declared after the engine and therefore destroyed before it, so the subscription goes while
  // the input component still exists.
  engine::SubscriptionBag bag;
  float sink = 0.f;
  bag += input.OnDrag.Subscribe([&](const engine::Vec2& p) { sink += p.x; });
  DragFrames(state, e);
  // Keeps the sum observable, so the handler's work can't be optimised away.
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(Frame_WithGestures)->Unit(benchmark::kMicrosecond);

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary that closes at the end of the statement, so the text is on file
  // before anything loads it. An older file of the same name is overwritten.
  std::ofstream(path) << text;
}

void WindowCycle(benchmark::State& state) {
  engine::Log::SetEnabled(false);
  auto dir = std::filesystem::temp_directory_path() / "corvane_bench_ui";
  // The window refers to its panels by template path; the same two paths must appear in the config
  // below.
  WriteFile(dir / "ui/window.prefab.json",
            R"({"name": "UIWBench", "components": [{"type": "uibench::UIWBench", "_accompanyingPanels": )"
            R"(["ui/panel_a.prefab.json", "ui/panel_b.prefab.json"]}]})");
  WriteFile(dir / "ui/panel_a.prefab.json", R"({"name": "UIPBenchA", "components": [{"type": "uibench::UIPBenchA"}]})");
  WriteFile(dir / "ui/panel_b.prefab.json", R"({"name": "UIPBenchB", "components": [{"type": "uibench::UIPBenchB"}]})");
  WriteFile(dir / "ui/config.asset.json",
            R"({"type": "corvane::UIConfig", "UIEntities": [)"
            R"({"Prefab": "ui/window.prefab.json", "LoadAtStartUp": true},)"
            R"({"Prefab": "ui/panel_a.prefab.json", "LoadAtStartUp": true},)"
            R"({"Prefab": "ui/panel_b.prefab.json", "LoadAtStartUp": true}]})");
  {
    // This block ends before remove_all, so the engine and the asset database are gone when the
    // folder is deleted. The database is declared first and so outlives the engine.
    engine::AssetDatabase assets(dir);
    engine::Engine e;
    auto object = std::make_unique<engine::SceneObject>("UIManager", std::make_unique<engine::RectTransform>());
    object->AddComponent<engine::Canvas>();
    object->AddComponent<engine::CanvasScaler>();
    auto& manager = object->AddComponent<corvane::UIManager>();
    // Set before the scene adopts the manager, so the config is there for its start-up.
    manager._uiConfig = assets.Load<corvane::UIConfig>("ui/config.asset.json");
    e.activeScene().Adopt(std::move(object));
    // One frame for the manager to start and register its entities; the lookup below depends on
    // it.
    e.Step();
    UIWBench* window = manager.ResolveUIEntity<UIWBench>();
    if (!window) {
      state.SkipWithError("window not registered");
      return;
    }
    for (auto _ : state) {
      // No frame is stepped between opening and closing, so both must do their work inside the
      // call. The returned tasks are dropped rather than awaited.
      manager.OpenWindow(*window, false).Forget();
      manager.CloseWindow(*window, false).Forget();
    }
    // An open window or a shown panel left here would mean that the iterations had not measured
    // complete cycles.
    if (!manager.WindowsStack().empty() || !manager.ShowedPanels().empty()) state.SkipWithError("cycle left state");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(WindowCycle)->Unit(benchmark::kMicrosecond);

}  // namespace uibench

#pragma once
// Game-service tests that play through the screen: the services of ServicesTest plus the gesture manager
// on a screen-covering input image with an event system, and pointer helpers that push synthetic
// events through engine::Input, one frame each, as a finger or the mouse does.

#include <memory>

#include "engine/core/scene_object.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/modules/input/m_input.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {

class PointerTest : public ServicesTest {
 protected:
  static constexpr int kWidth = 540;
  static constexpr int kHeight = 960;

  PointerTest() {
    engine::Input::Reset();
    engine::Screen::SetSize(kWidth, kHeight);
  }
  ~PointerTest() override {
    engine::Input::Reset();
    engine::Screen::Reset();
  }

  corvane::MInput& MakeInput() {
    auto& canvas = engine().CreateObject("InputCanvas");
    canvas.ReplaceTransform(std::make_unique<engine::RectTransform>());
    canvas.SetLayer(5);
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::CanvasScaler>();
    auto& surface = canvas.CreateChild("InputSurface");
    surface.ReplaceTransform(std::make_unique<engine::RectTransform>());
    auto& image = surface.AddComponent<engine::Image>();
    image.rectTransform().Stretch();
    engine().CreateObject("EventSystem").AddComponent<engine::EventSystem>();
    return Make<corvane::MInput>("MInput", [&](corvane::MInput& m) { m._inputImage = engine::Ref<engine::Image>(&image); });
  }

  // Screen pixels; the centre of the screen by default.
  static engine::Vec2 Centre() { return {kWidth * 0.5f, kHeight * 0.5f}; }

  void Press(engine::Vec2 at) {
    pointer_ = at;
    engine::Input::PointerDown(at);
    Frames(1);
  }
  // Moves by `by` in `steps` equal steps, one frame each.
  void MoveBy(engine::Vec2 by, int steps = 1) {
    const engine::Vec2 from = pointer_;
    for (int i = 1; i <= steps; ++i) {
      pointer_ = from + by * (static_cast<float>(i) / static_cast<float>(steps));
      engine::Input::PointerMove(pointer_);
      Frames(1);
    }
  }
  void Release() {
    engine::Input::PointerUp(pointer_);
    Frames(1);
  }
  // Press, a move past the drag threshold (the drag begins), and nothing else.
  void BeginDrag(engine::Vec2 at, engine::Vec2 by = {20.f, 0.f}) {
    Press(at);
    MoveBy(by);
  }
  engine::Vec2 pointer() const { return pointer_; }

 private:
  engine::Vec2 pointer_{0.f};
};

}  // namespace gametest

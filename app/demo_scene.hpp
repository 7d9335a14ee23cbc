#pragma once
// A small scene that shows what the renderer and the UI toolkit draw (the app's `--demo render`):
// lit primitives (one outlined, one turned to a cocoon), a rope line, sparks, fog, and a blurred UI
// panel with text and a button.

namespace engine {
class Engine;
}

namespace app {

void BuildDemoScene(engine::Engine& engine);

}  // namespace app

#pragma once
// Draws a frame: every enabled camera in depth order (clear, opaque renderers, transparent renderers back
// to front), then the overlay passes (the UI) over the whole screen. Lives in one GL context (it owns the
// compiled programs); make it after opening the Window.
//
// Attached to an engine it draws in the Render stage, every frame (a window) or only when asked
// (RenderFrame, headless screenshots): simulation never depends on drawing.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/render/graphics_state.hpp"
#include "engine/render/shader_library.hpp"

namespace engine {

class Camera;

class RenderPipeline {
 public:
  using OverlayId = int;
  using Overlay = std::function<void(RenderPipeline&)>;

  // Throws std::logic_error without a window (no GL context).
  RenderPipeline();
  ~RenderPipeline();
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  static RenderPipeline* Current() { return current_; }

  // everyFrame: draw in each Render stage; otherwise only RenderFrame() draws.
  void Attach(Engine& engine, bool everyFrame = true);
  void Detach();

  void RenderFrame();
  // One camera into the current framebuffer (its pixel rectangle).
  void RenderCamera(const Camera& camera);

  // Passes drawn after the cameras, ascending order.
  OverlayId AddOverlay(int order, Overlay pass);
  void RemoveOverlay(OverlayId id);

  int frameWidth() const { return width_; }
  int frameHeight() const { return height_; }
  GraphicsState& state() { return state_; }
  ShaderLibrary& shaders() { return shaders_; }
  // An empty vertex array for full-screen triangles (core profiles draw nothing without one bound).
  unsigned emptyVertexArray();
  int lastDrawCalls() const { return lastDrawCalls_; }

 private:
  struct OverlayEntry {
    OverlayId id;
    int order;
    Overlay pass;
  };
  ShaderLibrary shaders_;
  GraphicsState state_{shaders_};
  std::vector<OverlayEntry> overlays_;
  OverlayId nextOverlay_ = 1;
  Engine* engine_ = nullptr;
  Engine::HookId hook_ = 0;
  int width_ = 0, height_ = 0;
  int lastDrawCalls_ = 0;
  GlObject emptyVao_;
  struct Sorted {
    float depth;
    class Renderer* renderer;
  };
  std::vector<Sorted> transparent_;  // reused every frame
  struct Opaque {
    const void* material;
    class Renderer* renderer;
  };
  std::vector<Opaque> opaque_;  // reused every frame
  static inline RenderPipeline* current_ = nullptr;
};

}  // namespace engine

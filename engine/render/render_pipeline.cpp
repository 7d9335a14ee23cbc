/*
 * Renders a frame: each camera clears its own viewport, publishes its view, light and fog values
 * as pass uniforms, and draws the registered renderers its mask admits; the overlays follow over
 * the whole screen. Draw state goes through one shared state object, which also counts draw calls.
 * A frame runs either from an engine hook installed by Attach or by calling RenderFrame directly.
 * One pipeline may exist at a time, and it needs an open window.
 */
#include "engine/render/render_pipeline.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "engine/core/scene_object.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

RenderPipeline::RenderPipeline() {
  if (!Window::Current()) throw std::logic_error("RenderPipeline: no OpenGL context (open a Window first)");
  if (current_) throw std::logic_error("RenderPipeline: one pipeline at a time");
  current_ = this;
}

RenderPipeline::~RenderPipeline() {
  Detach();
  if (current_ == this) current_ = nullptr;
}

// Detaching first leaves at most one hook installed. The hook captures this pipeline, so it has to
// be removed before the pipeline goes away, as the destructor does.
void RenderPipeline::Attach(Engine& engine, bool everyFrame) {
  Detach();
  engine_ = &engine;
  if (everyFrame) hook_ = engine.AddHook(FrameStage::Render, hook_order::kSceneRender, [this] { RenderFrame(); });
}

void RenderPipeline::Detach() {
  // The stored pointer is used only if it is still the current engine; otherwise that engine may
  // be gone, and its hooks with it.
  if (engine_ && hook_ && Engine::TryCurrent() == engine_) engine_->RemoveHook(hook_);
  engine_ = nullptr;
  hook_ = 0;
}

// Made on first use. A core profile context needs a vertex array bound even for draws that read no
// vertex attributes.
unsigned RenderPipeline::emptyVertexArray() {
  if (!emptyVao_.valid()) emptyVao_ = GlObject::Make(GlKind::VertexArray);
  return emptyVao_.id();
}

RenderPipeline::OverlayId RenderPipeline::AddOverlay(int order, Overlay pass) {
  OverlayId id = nextOverlay_++;
  // upper_bound places a new overlay after those of equal order, so equal orders run in the order
  // they were added.
  auto pos = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                              [](int o, const OverlayEntry& e) { return o < e.order; });
  overlays_.insert(pos, {id, order, std::move(pass)});
  return id;
}

void RenderPipeline::RemoveOverlay(OverlayId id) {
  std::erase_if(overlays_, [&](const OverlayEntry& e) { return e.id == id; });
}

void RenderPipeline::RenderFrame() {
  width_ = Screen::width();
  height_ = Screen::height();
  state_.Invalidate();
  state_.drawCalls = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glFrontFace(GL_CW);  // our meshes wind clockwise seen from outside (left-handed view)
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, width_, height_);
  auto cameras = Camera::allCameras();
  if (cameras.empty()) {
    glClearColor(0.f, 0.f, 0.f, 1.f);
    // glClear obeys the depth mask, so the depth buffer would keep its old contents if the last
    // draw had left writes off.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (Camera* c : cameras) RenderCamera(*c);
  // Overlays cover the whole screen with depth off.
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  for (std::size_t i = 0; i < overlays_.size(); ++i) overlays_[i].pass(*this);
  lastDrawCalls_ = state_.drawCalls;
}

void RenderPipeline::RenderCamera(const Camera& camera) {
  Rect r = camera.pixelRect();
  const int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
  const int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
  if (w <= 0 || h <= 0) return;
  glViewport(x, y, w, h);
  // Scissor only a partial viewport: drivers clear a whole framebuffer much faster than a region.
  const bool partial = x != 0 || y != 0 || w != width_ || h != height_;
  // glClear ignores the viewport but obeys the scissor; without it a small camera would wipe the
  // whole screen.
  if (partial) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
  }
  if (camera.clearFlags() != CameraClearFlags::Nothing) {
    // Depth is cleared for every flag but Nothing, and colour for SolidColor alone, so other
    // cameras can draw over an earlier image.
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    if (camera.clearFlags() == CameraClearFlags::SolidColor) {
      const Color& bg = camera.backgroundColor();
      glClearColor(bg.r, bg.g, bg.b, 1.f);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    state_.SetDepth(true, true);
    glClear(bits);
  }
  if (partial) glDisable(GL_SCISSOR_TEST);

  PassUniforms pass;
  pass.viewProj = camera.projectionMatrix() * camera.worldToCameraMatrix();
  pass.cameraPosition = camera.transform().position();
  pass.cameraRight = camera.transform().right();
  pass.cameraUp = camera.transform().up();
  // Without a main light the pass keeps the default light values of PassUniforms.
  if (Light* light = Light::main()) {
    pass.lightDirection = light->direction();
    pass.lightColor = Vec3(light->color()) * light->intensity();
  }
  const RenderSettings& environment = RenderSettings::Current();
  pass.ambient = Vec3(environment.ambientLight);
  pass.fogColor = environment.fogColor;
  pass.fogParams = Vec3(environment.fogStartDistance, environment.fogEndDistance, environment.fog ? 1.f : 0.f);
  state_.BeginPass(pass);

  const std::uint32_t mask = camera.cullingMask();
  const Vec3 camPos = pass.cameraPosition, camFwd = camera.transform().forward();
  // Clearing keeps the capacity of both lists, so later frames rarely allocate.
  transparent_.clear();
  opaque_.clear();
  const auto& all = RenderRegistry::renderers();
  for (std::size_t i = 0; i < all.size(); ++i) {
    Renderer* rr = all[i];
    // One mask bit per layer: layer 3 is tested with 1 << 3 = 8.
    if (!(mask & (1u << rr->gameObject().layer()))) continue;
    // Depth is measured along the view direction, not as straight distance: an offset of (3, 0, 4)
    // with forward (0, 0, 1) has depth 4, not 5.
    if (rr->transparent())
      transparent_.push_back({glm::dot(rr->sortPosition() - camPos, camFwd), rr});
    else
      opaque_.push_back({&rr->drawMaterial(), rr});
  }
  // Opaque draws grouped by material: each material's uniforms are set once, not once per object.
  std::stable_sort(opaque_.begin(), opaque_.end(),
                   [](const Opaque& a, const Opaque& b) { return std::less<const void*>()(a.material, b.material); });
  // Opaque objects go first so that their depth is in place to hide transparent ones behind them.
  for (const auto& o : opaque_) o.renderer->Draw(state_);
  // A lower sortingOrder draws first whatever its depth; within one order the farthest goes first,
  // as blending needs. Full ties keep registry order, which avoids flicker between frames.
  std::stable_sort(transparent_.begin(), transparent_.end(), [](const Sorted& a, const Sorted& b) {
    if (a.renderer->sortingOrder() != b.renderer->sortingOrder())
      return a.renderer->sortingOrder() < b.renderer->sortingOrder();
    return a.depth > b.depth;
  });
  for (const auto& s : transparent_) s.renderer->Draw(state_);
  state_.SetDepth(true, true);
}

}  // namespace engine

/*
 * Draws the UI in two phases. First the canvases are laid out and visible graphics append their
 * quads to one shared geometry, with index ranges recorded as batches; then the geometry is
 * uploaded once and the ranges are drawn in that order. A blur batch interrupts the second phase
 * to copy the frame as drawn so far and filter it through two half-size targets. Because that
 * disturbs the GL state, the batches set up their own program, blending and textures.
 */
#include "engine/ui/ui_renderer.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture_2d.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

UiRenderer::UiRenderer(RenderPipeline& pipeline) : pipeline_(pipeline) {
  overlay_ = pipeline.AddOverlay(kOverlayOrder, [this](RenderPipeline& p) { Draw(p); });
}

// The overlay's callback holds this, so it has to go with the renderer. The pipeline must still
// exist at this point.
UiRenderer::~UiRenderer() { pipeline_.RemoveOverlay(overlay_); }

void UiRenderer::EnsureTarget(Target& t, int w, int h) {
  if (t.texture.valid() && t.width == w && t.height == h) return;
  t.texture = GlObject::Make(GlKind::Texture);
  glBindTexture(GL_TEXTURE_2D, t.texture.id());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // There is only one mip level, so the default mipmapping filter would leave the texture
  // incomplete. Clamping keeps the blur from pulling in colours from the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.framebuffer = GlObject::Make(GlKind::Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer.id());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture.id(), 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  t.width = w;
  t.height = h;
}

unsigned UiRenderer::BlurBackground(RenderPipeline& p, float size) {
  const int w = p.frameWidth(), h = p.frameHeight();
  GraphicsState& state = p.state();
  EnsureTarget(copy_, w, h);
  EnsureTarget(blurA_, std::max(w / 2, 1), std::max(h / 2, 1));
  EnsureTarget(blurB_, std::max(w / 2, 1), std::max(h / 2, 1));
  state.ForgetTextures();  // making targets bound textures directly
  // Copy what is on screen so far.
  state.BindTextureId(0, copy_.texture.id());
  // Reads from the bound framebuffer, so it has to happen before the blur targets are bound below.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
  if (size <= 0.f) return copy_.texture.id();

  // Blur at half resolution: cheaper, and the downsampling adds to the blur.
  const int bw = blurA_.width, bh = blurA_.height;
  state.SetBlend(BlendMode::Opaque);
  state.SetDepth(false, false);
  state.SetCull(CullMode::None);
  const ShaderProgram& prog = state.UseProgram(BuiltinProgram::BlurPass);
  glBindVertexArray(p.emptyVertexArray());
  glViewport(0, 0, bw, bh);
  // Strength in pixels of a 1080-pixel-tall screen, so a panel looks the same at any resolution.
  const float reach = size * static_cast<float>(h) / 1920.f;
  // A reach of 10 gives 3 passes with a step of 3.33. Above 16 the count stays at 4 and the step
  // grows instead: a reach of 40 steps by 10.
  const int passes = std::clamp(static_cast<int>(std::ceil(reach / 4.f)), 1, 4);
  const float step = reach / static_cast<float>(passes);
  unsigned source = copy_.texture.id();
  for (int i = 0; i < passes; ++i) {
    // Horizontal into blurB_, then vertical into blurA_, so no draw samples the texture it renders
    // to. Only the first pass reads the full-size copy, and the result ends in blurA_ whatever the
    // number of passes.
    glBindFramebuffer(GL_FRAMEBUFFER, blurB_.framebuffer.id());
    state.BindTextureId(0, source);
    prog.Set(Uniform::Direction, Vec2(step / static_cast<float>(bw), 0.f));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++state.drawCalls;
    glBindFramebuffer(GL_FRAMEBUFFER, blurA_.framebuffer.id());
    state.BindTextureId(0, blurB_.texture.id());
    prog.Set(Uniform::Direction, Vec2(0.f, step / static_cast<float>(bh)));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++state.drawCalls;
    source = blurA_.texture.id();
  }
  // The caller goes on drawing its remaining batches to the default framebuffer at full size.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, w, h);
  return blurA_.texture.id();
}

void UiRenderer::Draw(RenderPipeline& p) {
  Canvas::UpdateAllLayouts();
  geometry_.Clear();
  batches_.clear();
  // Build every quad first, one batch per run of equal texture and material.
  for (Canvas* canvas : Canvas::rootCanvases()) {
    graphics_.clear();
    canvas->CollectGraphics(graphics_);
    for (Graphic* g : graphics_) {
      CanvasGroup::Effect fx = CanvasGroup::EffectOn(g->gameObject());
      Color c = g->color() * g->tint();
      c.a *= fx.alpha;
      if (c.a <= 0.f) continue;
      const Material& m = g->drawMaterial();
      const bool blur = m.shader() == "UI/Blur";
      const Texture2D* tex = &g->mainTexture();
      const std::size_t first = geometry_.indices.size();
      g->Populate(geometry_, c);
      const std::size_t count = geometry_.indices.size() - first;
      // A graphic that adds nothing, such as an empty label, does not split the run around it.
      if (count == 0) continue;
      // Only the latest batch can grow, which preserves the drawing order: textures A, A, B, A
      // make three batches. A blur stands alone because it needs its own copy of what lies beneath
      // it.
      if (!blur && !batches_.empty() && !batches_.back().blur && batches_.back().texture == tex &&
          batches_.back().material == &m) {
        batches_.back().count += count;
      } else {
        batches_.push_back({tex, &m, first, count, blur});
      }
    }
  }
  // Set before the early return, so a frame without UI reports zeros.
  lastBatches_ = static_cast<int>(batches_.size());
  lastBlurs_ = 0;
  if (batches_.empty()) return;

  GraphicsState& state = p.state();
  const float w = static_cast<float>(p.frameWidth()), h = static_cast<float>(p.frameHeight());
  PassUniforms pass;
  // One unit is one pixel, with the origin at the bottom left.
  pass.viewProj = glm::ortho(0.f, w, 0.f, h, -10000.f, 10000.f);
  state.BeginPass(pass);
  geometry_.Upload();
  for (const Batch& b : batches_) {
    state.SetDepth(false, false);
    state.SetCull(CullMode::None);
    if (b.blur) {
      ++lastBlurs_;
      // Runs before the program, blending and textures are set, because it replaces them.
      unsigned blurred = BlurBackground(p, b.material->GetFloat("_Size"));
      const ShaderProgram& prog = state.UseProgram(BuiltinProgram::Blurred);
      state.SetBlend(BlendMode::Alpha);
      state.SetDepth(false, false);
      state.SetCull(CullMode::None);
      state.BindTextureId(0, blurred);
      state.BindTexture(1, *b.texture);  // the image's sprite masks the blurred copy
      prog.Set(Uniform::Color, b.material->color());
      prog.Set(Uniform::ScreenSize, Vec2(w, h));
      geometry_.Draw(b.first, b.count);
      ++state.drawCalls;
      continue;
    }
    state.UseProgram(BuiltinProgram::Colored);
    state.ApplyMaterial(*b.material, BuiltinProgram::Colored);
    // Comes after ApplyMaterial, so that alpha blending, the graphic's own texture and the
    // identity texture transform hold whatever the material set.
    state.SetBlend(BlendMode::Alpha);
    state.BindTexture(0, *b.texture);
    const ShaderProgram& prog = state.shaders().Get(BuiltinProgram::Colored);
    prog.Set(Uniform::MainTexST, Vec4(1.f, 1.f, 0.f, 0.f));
    geometry_.Draw(b.first, b.count);
    ++state.drawCalls;
  }
}

}  // namespace engine

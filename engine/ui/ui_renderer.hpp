#pragma once
// The UI pass: draws every root canvas over the scene, in canvas order and, inside a canvas, in sibling
// order. Graphics sharing a texture and material go into one draw. An image whose material uses the
// "UI/Blur" shader shows a blurred copy of everything drawn before it ("_Size": blur strength, 0 sharp).

#include <cstdint>
#include <vector>

#include "engine/render/dynamic_geometry.hpp"
#include "engine/render/gl_object.hpp"
#include "engine/render/render_pipeline.hpp"

namespace engine {

class Graphic;
class Material;
class Texture2D;

class UiRenderer {
 public:
  // Registers itself as an overlay of the pipeline (order 100) until destroyed.
  explicit UiRenderer(RenderPipeline& pipeline);
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  void Draw(RenderPipeline& pipeline);
  int lastBatchCount() const { return lastBatches_; }
  int lastBlurCount() const { return lastBlurs_; }

  static constexpr int kOverlayOrder = 100;

 private:
  struct Batch {
    const Texture2D* texture;
    const Material* material;
    std::size_t first, count;
    bool blur;
  };
  struct Target {
    GlObject texture, framebuffer;
    int width = 0, height = 0;
  };
  void EnsureTarget(Target& t, int w, int h);
  // Blurs the current framebuffer into blurA_; returns its texture.
  unsigned BlurBackground(RenderPipeline& p, float size);

  RenderPipeline& pipeline_;
  RenderPipeline::OverlayId overlay_;
  DynamicGeometry geometry_;
  std::vector<Batch> batches_;
  std::vector<Graphic*> graphics_;
  Target copy_, blurA_, blurB_;
  int lastBatches_ = 0;
  int lastBlurs_ = 0;
};

}  // namespace engine

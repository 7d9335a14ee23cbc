/*
 * Draws a sprite as one coloured quad, rebuilt from the sprite's size, pivot and uvs at each Draw.
 * The quad is laid out in local space, and the model matrix places it in the world.
 */
#include "engine/render/sprite_renderer.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/graphics_state.hpp"

namespace engine {

const std::shared_ptr<Material>& SpriteRenderer::defaultMaterial() const {
  // Made on first use and shared by the renderers that fall back on it.
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("Sprite");
    mat->SetName("Default-Sprite");
    return mat;
  }();
  return m;
}

void SpriteRenderer::Draw(GraphicsState& state) {
  if (!sprite_ || color_.a <= 0.f) return;
  const Vec2 size = sprite_->size() / sprite_->pixelsPerUnit();
  const Vec2 pivot = sprite_->pivot();
  Vec4 uv = sprite_->uvRect();
  // Swapping uvs mirrors the picture and leaves the quad, and so its pivot, in place.
  if (flipX_) std::swap(uv.x, uv.z);
  if (flipY_) std::swap(uv.y, uv.w);
  // 200 x 100 pixels at 100 per unit with pivot (0.5, 0.5) span x -1..1 and y -0.5..0.5.
  const float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y, x1 = x0 + size.x, y1 = y0 + size.y;
  geometry_.Clear();
  geometry_.AddQuad({Vec3(x0, y0, 0.f), Vec2(uv.x, uv.y), color_}, {Vec3(x0, y1, 0.f), Vec2(uv.x, uv.w), color_},
                    {Vec3(x1, y1, 0.f), Vec2(uv.z, uv.w), color_}, {Vec3(x1, y0, 0.f), Vec2(uv.z, uv.y), color_});
  const Material& mat = drawMaterial();
  const ShaderProgram& prog = state.UseProgram(BuiltinProgram::Colored);
  state.ApplyMaterial(mat, BuiltinProgram::Colored);
  state.SetBlend(mat.blendMode());
  state.SetDepth(true, !mat.transparent());
  state.SetCull(CullMode::None);
  state.BindTexture(0, *sprite_->texture());
  prog.Set(Uniform::MainTexST, Vec4(1.f, 1.f, 0.f, 0.f));
  prog.Set(Uniform::Model, transform().localToWorldMatrix());
  geometry_.Upload();
  geometry_.DrawAll();
  // Put back to the identity, so that a later draw with this program that sets no Model does not
  // inherit this one.
  prog.Set(Uniform::Model, Mat4(1.f));
  ++state.drawCalls;
}

void SpriteRenderer::VisitFields(FieldVisitor& v) {
  Renderer::VisitFields(v);
  v.Field("sprite", sprite_);
  v.Field("color", color_);
  v.Field("flipX", flipX_);
  v.Field("flipY", flipY_);
}

}  // namespace engine

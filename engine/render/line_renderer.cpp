/*
 * Turns a list of points into a camera-facing triangle strip, rebuilt on the CPU at each Draw.
 * Draw converts the points to world space, measures the line, emits two vertices per point and
 * then sets program, material and render state before drawing. It reads the camera position from
 * the current pass, so BeginPass must have run for that camera.
 */
#include "engine/render/line_renderer.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/transform.hpp"
#include "engine/render/graphics_state.hpp"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  // Checked before the cast, which would turn -1 into a huge size.
  if (count < 0) throw std::invalid_argument("count: must not be negative");
  positions_.resize(static_cast<std::size_t>(count), Vec3(0.f));
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
  if (index < 0 || index >= positionCount())
    throw std::out_of_range("index: " + std::to_string(index) + " outside 0.." + std::to_string(positionCount() - 1));
  positions_[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount())
    throw std::out_of_range("index: " + std::to_string(index) + " outside 0.." + std::to_string(positionCount() - 1));
  return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> positions) { positions_.assign(positions.begin(), positions.end()); }

const std::shared_ptr<Material>& LineRenderer::defaultMaterial() const {
  // Built on the first call and then shared, so changing it affects every line that draws with the
  // default.
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("Line");
    mat->SetName("Default-Line");
    return mat;
  }();
  return m;
}

Vec3 LineRenderer::sortPosition() const {
  if (positions_.empty()) return transform().position();
  // The middle entry of the list, not the middle by length: 5 points give index 2, 2 points give
  // index 1.
  Vec3 mid = positions_[positions_.size() / 2];
  return worldSpace_ ? mid : transform().TransformPoint(mid);
}

void LineRenderer::Draw(GraphicsState& state) {
  const std::size_t n = positions_.size();
  if (n < 2) return;
  world_.resize(n);
  const Mat4& m = transform().localToWorldMatrix();
  for (std::size_t i = 0; i < n; ++i) world_[i] = worldSpace_ ? positions_[i] : Vec3(m * Vec4(positions_[i], 1.f));
  // The total length is needed before the vertices, because width, colour and the stretched u
  // depend on the fraction covered.
  float total = 0.f;
  for (std::size_t i = 1; i < n; ++i) total += glm::length(world_[i] - world_[i - 1]);

  geometry_.Clear();
  const Vec3 cam = state.pass().cameraPosition;
  float along = 0.f;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) along += glm::length(world_[i] - world_[i - 1]);
    // Points at x = 0, 1 and 4 give t = 0, 0.25 and 1. If all points coincide the length is 0, and
    // t falls back to the point's index to avoid dividing by zero.
    const float t = total > 0.f ? along / total : static_cast<float>(i) / static_cast<float>(n - 1);
    // Spans both neighbours, so that joints bend evenly; the clamped indices leave the one
    // adjoining segment at each end.
    Vec3 tangent = world_[std::min(i + 1, n - 1)] - world_[i > 0 ? i - 1 : 0];
    Vec3 side = glm::cross(tangent, cam - world_[i]);
    // The cross product vanishes where the line points straight at the camera; world up then
    // supplies a direction. The threshold applies to the squared length.
    if (glm::dot(side, side) < 1e-12f) side = glm::cross(tangent, Vec3(0.f, 1.f, 0.f));
    // Half the width goes to each side: widths 0.1 to 0.3 at t = 0.25 give 0.15, so an offset of
    // 0.075.
    side = math::SafeNormalize(side) * (0.5f * (startWidth_ + (endWidth_ - startWidth_) * t));
    const Color c = startColor_ + (endColor_ - startColor_) * t;
    const float u = textureMode_ == LineTextureMode::Stretch ? t : along;
    geometry_.vertices.push_back({world_[i] - side, Vec2(u, 0.f), c});
    geometry_.vertices.push_back({world_[i] + side, Vec2(u, 1.f), c});
    if (i > 0) {
      // Each point adds two vertices. For i = 1, b is 2 and the quad becomes triangles 0, 1, 3 and
      // 0, 3, 2.
      const auto b = static_cast<std::uint32_t>(2 * i);
      geometry_.indices.insert(geometry_.indices.end(), {b - 2, b - 1, b + 1, b - 2, b + 1, b});
    }
  }
  const Material& mat = drawMaterial();
  const ShaderProgram& prog = state.UseProgram(BuiltinProgram::Colored);
  state.ApplyMaterial(mat, BuiltinProgram::Colored);
  state.SetBlend(mat.blendMode());
  // Transparent lines are still hidden by nearer surfaces but write no depth themselves.
  state.SetDepth(true, !mat.transparent());
  state.SetCull(CullMode::None);
  // The vertices are already in world space, whichever space the points were given in.
  prog.Set(Uniform::Model, Mat4(1.f));
  geometry_.Upload();
  geometry_.DrawAll();
  ++state.drawCalls;
}

void LineRenderer::VisitFields(FieldVisitor& v) {
  Renderer::VisitFields(v);
  v.Field("positions", positions_);
  v.Field("startWidth", startWidth_);
  v.Field("endWidth", endWidth_);
  v.Field("startColor", startColor_);
  v.Field("endColor", endColor_);
  v.Field("useWorldSpace", worldSpace_);
  v.Field("textureMode", textureMode_);
}

}  // namespace engine

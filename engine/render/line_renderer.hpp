#pragma once
// A line through a list of points, drawn as a ribbon that always faces the camera. Width and colour run
// from the start to the end; the texture's u runs 0..1 along the whole line (Stretch) or once per world
// unit (Tile), then the material's "_MainTex" and "_Noise" scales apply. Up to a few thousand points.

#include <span>
#include <vector>

#include "engine/render/dynamic_geometry.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

ENGINE_ENUM(LineTextureMode, Stretch, Tile)

class LineRenderer : public Renderer {
  ENGINE_OBJECT(LineRenderer, Renderer)

 public:
  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points are at the origin.
  void SetPositionCount(int count);
  // std::out_of_range outside 0..positionCount-1.
  void SetPosition(int index, const Vec3& position);
  Vec3 GetPosition(int index) const;
  void SetPositions(std::span<const Vec3> positions);
  const std::vector<Vec3>& positions() const { return positions_; }

  float startWidth() const { return startWidth_; }
  void SetStartWidth(float w) { startWidth_ = w; }
  float endWidth() const { return endWidth_; }
  void SetEndWidth(float w) { endWidth_ = w; }
  void SetWidth(float w) { startWidth_ = endWidth_ = w; }
  const Color& startColor() const { return startColor_; }
  void SetStartColor(const Color& c) { startColor_ = c; }
  const Color& endColor() const { return endColor_; }
  void SetEndColor(const Color& c) { endColor_ = c; }
  // World points, or points in this object's space.
  bool useWorldSpace() const { return worldSpace_; }
  void SetUseWorldSpace(bool on) { worldSpace_ = on; }
  LineTextureMode textureMode() const { return textureMode_; }
  void SetTextureMode(LineTextureMode m) { textureMode_ = m; }

  Vec3 sortPosition() const override;
  void Draw(GraphicsState& state) override;
  void VisitFields(FieldVisitor& v) override;

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;

 private:
  std::vector<Vec3> positions_;
  float startWidth_ = 0.1f;
  float endWidth_ = 0.1f;
  Color startColor_{1.f};
  Color endColor_{1.f};
  bool worldSpace_ = true;
  LineTextureMode textureMode_ = LineTextureMode::Stretch;
  DynamicGeometry geometry_;
  std::vector<Vec3> world_;  // reused
};

}  // namespace engine

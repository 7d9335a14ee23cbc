#pragma once
// A sprite in the world: a quad of the sprite's size (pixels / pixels per unit) around its pivot, in this
// object's XY plane, tinted by the colour.

#include <memory>

#include "engine/render/dynamic_geometry.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/sprite.hpp"

namespace engine {

class SpriteRenderer : public Renderer {
  ENGINE_OBJECT(SpriteRenderer, Renderer)

 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  bool flipX() const { return flipX_; }
  void SetFlipX(bool f) { flipX_ = f; }
  bool flipY() const { return flipY_; }
  void SetFlipY(bool f) { flipY_ = f; }

  void Draw(GraphicsState& state) override;
  void VisitFields(FieldVisitor& v) override;

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_{1.f};
  bool flipX_ = false;
  bool flipY_ = false;
  DynamicGeometry geometry_;
};

}  // namespace engine

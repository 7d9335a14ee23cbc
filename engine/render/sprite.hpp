#pragma once
// A picture: a rectangle of a texture with a pivot, a size in world units (pixels per unit) and a border
// for nine-slicing. UI images and sprite renderers draw them. As content (`*.sprite.json`) a sprite names
// a generated texture: {"type": "Sprite", "texture": "RoundedRect", "pixelsPerUnit": 100}.

#include <memory>

#include "engine/core/asset.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/texture_2d.hpp"

namespace engine {

class Sprite : public Asset {
  ENGINE_OBJECT(Sprite, Asset)

 public:
  Sprite();
  // rect in texture pixels (zero size: the whole texture); border left, bottom, right, top in pixels.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Vec4 rect = Vec4(0.f),
                                        Vec2 pivot = Vec2(0.5f), float pixelsPerUnit = 100.f,
                                        Vec4 border = Vec4(-1.f));
  static std::shared_ptr<Sprite> Create(BuiltinTexture texture);

  const std::shared_ptr<Texture2D>& texture() const { return texture_; }
  // Pixels in the texture: x, y, width, height.
  Vec4 rect() const;
  // The rect in 0..1 texture coordinates: min u, min v, max u, max v.
  Vec4 uvRect() const;
  const Vec2& pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Left, bottom, right, top in pixels (the texture's own border unless set).
  Vec4 border() const { return border_.x < 0.f ? texture_->border() : border_; }
  // Size in pixels.
  Vec2 size() const;

  void VisitFields(FieldVisitor& v) override;
  void OnLoaded() override;

 private:
  BuiltinTexture builtin_ = BuiltinTexture::White;
  std::shared_ptr<Texture2D> texture_;
  Vec4 rect_{0.f};
  Vec2 pivot_{0.5f};
  float pixelsPerUnit_ = 100.f;
  Vec4 border_{-1.f};  // negative: the texture's own border
};

}  // namespace engine

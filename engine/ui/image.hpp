#pragma once
// A UI picture: a sprite (or plain colour) filling the rect, simple, nine-sliced or filled (progress bars).

#include <memory>

#include "engine/render/sprite.hpp"
#include "engine/ui/graphic.hpp"

namespace engine {

ENGINE_ENUM(ImageType, Simple, Sliced, Filled)
ENGINE_ENUM(FillMethod, Horizontal, Vertical)

class Image : public Graphic {
  ENGINE_OBJECT(Image, Graphic)

 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  ImageType type() const { return type_; }
  void SetType(ImageType t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { fillMethod_ = m; }
  // 0..1 of the rect shown from the origin side (left or bottom; fillOrigin 1: right or top).
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float a);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int o) { fillOrigin_ = o; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool on) { preserveAspect_ = on; }
  // Reference pixels per sprite pixel of the nine-slice border.
  float pixelsPerUnitMultiplier() const { return borderScale_; }
  void SetPixelsPerUnitMultiplier(float s) { borderScale_ = s; }

  void Populate(DynamicGeometry& out, const Color& vertexColor) override;
  const Texture2D& mainTexture() const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  float fillAmount_ = 1.f;
  int fillOrigin_ = 0;
  bool preserveAspect_ = false;
  float borderScale_ = 1.f;
};

}  // namespace engine

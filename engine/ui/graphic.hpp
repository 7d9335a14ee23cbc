#pragma once
// Base of everything a canvas draws: colour, material, raycast target. A graphic fills its rect transform
// with quads in world space (screen pixels on a screen canvas).
//
// The colour is the graphic's own (content and colour schemes set it); buttons tint on top of it
// without touching it.

#include <memory>

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/dynamic_geometry.hpp"
#include "engine/render/material.hpp"

namespace engine {

class Canvas;
class RectTransform;
class Texture2D;

class Graphic : public Behaviour {
  ENGINE_OBJECT(Graphic, Behaviour)

 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  // Null: the default UI material.
  const std::shared_ptr<Material>& material() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
  const Material& drawMaterial() const;
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on) { raycastTarget_ = on; }

  // Multiplied with the colour when drawing (button transitions).
  const Color& tint() const { return tint_; }
  void SetTint(const Color& c) { tint_ = c; }

  RectTransform& rectTransform() const;
  // The nearest canvas at or above this object; null outside any canvas.
  Canvas* canvas() const;

  // Whether a screen point hits this graphic (inside its rect).
  virtual bool Raycast(const Vec2& screenPoint) const;
  // Appends the graphic's quads, vertex colour already multiplied (colour x tint x groups' alpha).
  virtual void Populate(DynamicGeometry& out, const Color& vertexColor) = 0;
  virtual const Texture2D& mainTexture() const;

  void OnCreate() override;
  void VisitFields(FieldVisitor& v) override;

 protected:
  // The rect's corners on screen, mapped by the rect's transform.
  static ColoredVertex Vertex(const Mat4& m, float x, float y, float u, float v, const Color& c);

 private:
  Color color_{1.f};
  Color tint_{1.f};
  std::shared_ptr<Material> material_;
  bool raycastTarget_ = true;
};

}  // namespace engine

/*
 * Gives drawable UI elements their common base: a fallback material and texture, the search for
 * the canvas they belong to, a hit test against the rect, and the mapping of rect points to
 * vertices.
 */
#include "engine/ui/graphic.hpp"

#include "engine/core/scene_object.hpp"
#include "engine/render/texture_2d.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

const Material& Graphic::drawMaterial() const {
  // Built on first use and shared by the graphics that have no material of their own.
  static const std::shared_ptr<Material> ui = [] {
    auto m = std::make_shared<Material>("UI");
    m->SetName("Default-UI");
    return m;
  }();
  return material_ ? *material_ : *ui;
}

RectTransform& Graphic::rectTransform() const { return EnsureRectTransform(gameObject()); }

Canvas* Graphic::canvas() const {
  // A disabled canvas is passed over and the search goes on upwards.
  for (SceneObject* o = &gameObject(); o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->enabled()) return c;
  return nullptr;
}

bool Graphic::Raycast(const Vec2& screenPoint) const { return rectTransform().ContainsWorldPoint(screenPoint); }

const Texture2D& Graphic::mainTexture() const { return *Texture2D::Builtin(BuiltinTexture::White); }

ColoredVertex Graphic::Vertex(const Mat4& m, float x, float y, float u, float v, const Color& c) {
  // The w of 1 makes the matrix's translation apply.
  return {Vec3(m * Vec4(x, y, 0.f, 1.f)), Vec2(u, v), c};
}

void Graphic::OnCreate() { EnsureRectTransform(gameObject()); }

void Graphic::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("color", color_);
  v.Field("material", material_);
  v.Field("raycastTarget", raycastTarget_);
}

}  // namespace engine

/*
 * Material ownership, field loading and draw-list membership for renderers. The instanced_ flag
 * tells whether material_ is this renderer's private clone or a shared pointer.
 */
#include "engine/render/renderer.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/render_registry.hpp"

namespace engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  instanced_ = false;
}

// With nothing assigned, the default is cloned, so edits made through the result never reach the
// shared default.
const std::shared_ptr<Material>& Renderer::material() {
  if (!instanced_) {
    const auto& source = material_ ? material_ : defaultMaterial();
    material_ = source->Clone();
    instanced_ = true;
  }
  return material_;
}

const Material& Renderer::drawMaterial() const { return material_ ? *material_ : *defaultMaterial(); }

Vec3 Renderer::sortPosition() const { return transform().position(); }

const std::shared_ptr<Material>& Renderer::defaultMaterial() const {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("Standard");
    mat->SetName("Default-Material");
    return mat;
  }();
  return m;
}

void Renderer::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("material", material_);
  v.Field("sortingOrder", sortingOrder_);
  // A loaded material counts as shared again, so the next material() call makes a fresh clone.
  if (v.IsLoading()) instanced_ = false;
}

void Renderer::OnEnable() { RenderRegistry::Add(this); }
void Renderer::OnDisable() { RenderRegistry::Remove(this); }

}  // namespace engine

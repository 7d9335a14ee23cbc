/*
 * Enabled lights enter themselves in RenderRegistry and leave it when disabled; main() picks the
 * front entry, so registry order decides which light is used.
 */
#include "engine/render/light.hpp"

#include "engine/core/transform.hpp"
#include "engine/render/render_registry.hpp"

namespace engine {

Light* Light::main() {
  const auto& lights = RenderRegistry::lights();
  return lights.empty() ? nullptr : lights.front();
}

// Follows the transform, so rotating the object turns the light.
Vec3 Light::direction() const { return transform().forward(); }

void Light::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("color", color_);
  v.Field("intensity", intensity_);
}

void Light::OnEnable() { RenderRegistry::Add(this); }
void Light::OnDisable() { RenderRegistry::Remove(this); }

}  // namespace engine

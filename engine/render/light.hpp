#pragma once
// The directional light: shines along its transform's +Z. The scene is lit by the first enabled light
// (one directional light plus the ambient light of RenderSettings).

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"

namespace engine {

class Light : public Behaviour {
  ENGINE_OBJECT(Light, Behaviour)

 public:
  // The light the renderer uses; null when none is enabled.
  static Light* main();

  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void SetIntensity(float i) { intensity_ = i; }
  Vec3 direction() const;

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color color_{1.f, 0.96f, 0.9f, 1.f};
  float intensity_ = 1.f;
};

}  // namespace engine

#pragma once
// A scene's ambient light and fog, set from content when the scene's objects are created (the render
// settings are global: the last environment created wins, and destroying it restores the defaults).

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/render/render_settings.hpp"

namespace engine {

class SceneEnvironment final : public Behaviour {
  ENGINE_OBJECT(SceneEnvironment, Behaviour)

 public:
  void OnCreate() override { Apply(); }
  void OnDestroy() override { RenderSettings::Reset(); }
  void Apply() const {
    RenderSettings& env = RenderSettings::Current();
    env.ambientLight = ambient_;
    env.fog = fog_;
    env.fogColor = fogColor_;
    env.fogStartDistance = fogStart_;
    env.fogEndDistance = fogEnd_;
  }
  void VisitFields(FieldVisitor& v) override {
    v.Field("ambientLight", ambient_);
    v.Field("fog", fog_);
    v.Field("fogColor", fogColor_);
    v.Field("fogStartDistance", fogStart_);
    v.Field("fogEndDistance", fogEnd_);
  }

 private:
  Color ambient_{0.4f, 0.42f, 0.5f, 1.f};
  bool fog_ = false;
  Color fogColor_{0.7f, 0.78f, 0.86f, 1.f};
  float fogStart_ = 30.f;
  float fogEnd_ = 90.f;
};

}  // namespace engine

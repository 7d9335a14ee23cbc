#pragma once
// Scales a screen canvas so that layouts made for a reference resolution (1080 x 1920, portrait phone)
// fit any screen: the scale factor blends, in log space, the width ratio and the height ratio by
// matchWidthOrHeight (0 = match width, 1 = match height).

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"

namespace engine {

ENGINE_ENUM(ScaleMode, ConstantPixelSize, ScaleWithScreenSize)

class CanvasScaler : public Behaviour {
  ENGINE_OBJECT(CanvasScaler, Behaviour)

 public:
  ScaleMode uiScaleMode() const { return mode_; }
  void SetUiScaleMode(ScaleMode m) { mode_ = m; }
  const Vec2& referenceResolution() const { return reference_; }
  void SetReferenceResolution(const Vec2& r);
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = m; }
  // ConstantPixelSize only.
  float constantScaleFactor() const { return constant_; }
  void SetConstantScaleFactor(float s) { constant_ = s; }

  // For a screen of the given size (pixels).
  float ScaleFactorFor(float screenWidth, float screenHeight) const;
  // For the current screen.
  float scaleFactor() const;

  void VisitFields(FieldVisitor& v) override;

 private:
  ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
  Vec2 reference_{1080.f, 1920.f};
  float match_ = 0.5f;
  float constant_ = 1.f;
};

}  // namespace engine

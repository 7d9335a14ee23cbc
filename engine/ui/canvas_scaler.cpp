/*
 * Turns a screen size into one canvas scale factor: either the fixed constant, or a blend of the
 * width and height ratios to the reference resolution.
 */
#include "engine/ui/canvas_scaler.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/platform/screen.hpp"

namespace engine {

void CanvasScaler::SetReferenceResolution(const Vec2& r) {
  // Written as a negated test so that NaN is rejected too.
  if (!(r.x > 0.f && r.y > 0.f)) throw std::invalid_argument("r: reference resolution must be positive");
  reference_ = r;
}

float CanvasScaler::ScaleFactorFor(float w, float h) const {
  if (mode_ == ScaleMode::ConstantPixelSize) return constant_;
  if (w <= 0.f || h <= 0.f || reference_.x <= 0.f || reference_.y <= 0.f) return 1.f;
  float lw = std::log2(w / reference_.x), lh = std::log2(h / reference_.y);
  // With match 0.5, a 2160 x 1920 screen against 1080 x 1920 has logs 1 and 0, giving 2^0.5, about
  // 1.41.
  return std::exp2(lw + (lh - lw) * std::clamp(match_, 0.f, 1.f));
}

float CanvasScaler::scaleFactor() const {
  return ScaleFactorFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

void CanvasScaler::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("uiScaleMode", mode_);
  v.Field("referenceResolution", reference_);
  v.Field("matchWidthOrHeight", match_);
  v.Field("scaleFactor", constant_);
}

}  // namespace engine

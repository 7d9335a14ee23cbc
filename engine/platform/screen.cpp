#include "engine/platform/screen.hpp"

#include <stdexcept>
#include <string>

namespace engine {

Rect Screen::safeArea() {
  if (hasSafeArea_) return safeArea_;
  return {0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_)};
}

void Screen::SetSize(int width, int height) {
  if (width <= 0) throw std::invalid_argument("width: screen size must be positive, got " + std::to_string(width));
  if (height <= 0)
    throw std::invalid_argument("height: screen size must be positive, got " + std::to_string(height));
  width_ = width;
  height_ = height;
  if (hasSafeArea_ && (safeArea_.x + safeArea_.width > static_cast<float>(width) ||
                       safeArea_.y + safeArea_.height > static_cast<float>(height)))
    hasSafeArea_ = false;
}

void Screen::SetSafeArea(const Rect& area) {
  if (area.width < 0.f || area.height < 0.f || area.x < 0.f || area.y < 0.f ||
      area.x + area.width > static_cast<float>(width_) || area.y + area.height > static_cast<float>(height_))
    throw std::invalid_argument("area: safe area must lie inside the " + std::to_string(width_) + " x " +
                                std::to_string(height_) + " screen");
  safeArea_ = area;
  hasSafeArea_ = true;
}

void Screen::Reset() {
  width_ = kDefaultWidth;
  height_ = kDefaultHeight;
  dpi_ = 96.f;
  hasSafeArea_ = false;
}

}  // namespace engine

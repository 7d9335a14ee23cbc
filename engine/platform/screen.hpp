#pragma once
// The screen as game code reads it: size in pixels, density, and the safe area (the part not covered by
// notches or rounded corners). The window writes it when it opens and resizes; tests set it directly.
// Without a window it reads 540 x 960, the default window size.

#include "engine/core/rect.hpp"

namespace engine {

class Screen {
 public:
  static int width() { return width_; }
  static int height() { return height_; }
  static float dpi() { return dpi_; }
  // Pixels, origin bottom-left. The whole screen unless a safe area was set.
  static Rect safeArea();

  // Resizing keeps an explicitly set safe area only while it still fits the new screen.
  static void SetSize(int width, int height);
  static void SetDpi(float dpi) { dpi_ = dpi; }
  static void SetSafeArea(const Rect& area);
  static void ClearSafeArea() { hasSafeArea_ = false; }
  // Back to the defaults (540 x 960, 96 dpi, no safe area). For tests.
  static void Reset();

  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

 private:
  static inline int width_ = kDefaultWidth;
  static inline int height_ = kDefaultHeight;
  static inline float dpi_ = 96.f;
  static inline bool hasSafeArea_ = false;
  static inline Rect safeArea_{};
};

}  // namespace engine

#pragma once
// The screen as game code reads it: size in pixels, density, and the safe area (the part not covered by
// notches or rounded corners). The window writes it when it opens and resizes; tests set it directly.
// Without a window it reads 540 x 960, the default window size.
//
// The values belong to the engine run (RunState): each run starts from the defaults, and between runs
// the readers answer the defaults and the setters throw std::logic_error.

#include "engine/core/rect.hpp"

namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  static float dpi();
  // Pixels, origin bottom-left. The whole screen unless a safe area was set.
  static Rect safeArea();

  // Resizing keeps an explicitly set safe area only while it still fits the new screen.
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
  static void SetSafeArea(const Rect& area);
  static void ClearSafeArea();
  // The current run back to the defaults (540 x 960, 96 dpi, no safe area). For tests.
  static void Reset();

  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

 private:
  struct State;
};

}  // namespace engine

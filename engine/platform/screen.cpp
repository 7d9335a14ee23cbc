/*
 * Keeps the screen's size, density and optional safe area together in one State per run. Readers
 * go through Read() and setters through Get(). The size and the safe area depend on each other:
 * SetSafeArea() checks against the current size, and SetSize() drops an area that no longer fits.
 */
#include "engine/platform/screen.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/run_state.hpp"

namespace engine {

struct Screen::State {
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  float dpi = 96.f;
  bool hasSafeArea = false;
  Rect safeArea{};
};

int Screen::width() { return RunState<State>::Read().width; }
int Screen::height() { return RunState<State>::Read().height; }
float Screen::dpi() { return RunState<State>::Read().dpi; }
void Screen::SetDpi(float dpi) { RunState<State>::Get().dpi = dpi; }
void Screen::ClearSafeArea() { RunState<State>::Get().hasSafeArea = false; }

Rect Screen::safeArea() {
  const State& s = RunState<State>::Read();
  if (s.hasSafeArea) return s.safeArea;
  return {0.f, 0.f, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void Screen::SetSize(int width, int height) {
  if (width <= 0) throw std::invalid_argument("width: screen size must be positive, got " + std::to_string(width));
  if (height <= 0)
    throw std::invalid_argument("height: screen size must be positive, got " + std::to_string(height));
  State& s = RunState<State>::Get();
  s.width = width;
  s.height = height;
  // Only the far edges need testing, since SetSafeArea() refuses negative origins. An area with x
  // 20 and width 500 ends at 520: it survives a width of 540 but is dropped at 510.
  if (s.hasSafeArea && (s.safeArea.x + s.safeArea.width > static_cast<float>(width) ||
                        s.safeArea.y + s.safeArea.height > static_cast<float>(height)))
    s.hasSafeArea = false;
}

void Screen::SetSafeArea(const Rect& area) {
  State& s = RunState<State>::Get();
  // Checked before anything is written, so a refused area leaves the previous one in force.
  if (area.width < 0.f || area.height < 0.f || area.x < 0.f || area.y < 0.f ||
      area.x + area.width > static_cast<float>(s.width) || area.y + area.height > static_cast<float>(s.height))
    throw std::invalid_argument("area: safe area must lie inside the " + std::to_string(s.width) + " x " +
                                std::to_string(s.height) + " screen");
  s.safeArea = area;
  s.hasSafeArea = true;
}

void Screen::Reset() {
  if (State* s = RunState<State>::Find()) *s = State{};
}

}  // namespace engine

#pragma once
// An axis-aligned rectangle in 2D: position of its minimum corner and its size. Screen rectangles are in
// pixels with the origin bottom-left; rect transform rectangles are in the transform's local units.

#include "engine/core/math.hpp"

namespace engine {

struct Rect {
  float x = 0.f;
  float y = 0.f;
  float width = 0.f;
  float height = 0.f;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half-open on the maximum side, so that adjacent rectangles never both contain a point.
  bool Contains(const Vec2& p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  static Rect MinMax(const Vec2& min, const Vec2& max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace engine

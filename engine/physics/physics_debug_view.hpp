#pragma once
// Collects wireframe lines of the physics world (collider outlines, casts) for the renderer to draw.
// Attach one to the world (PhysicsWorld::SetDebugView); casts add their lines as they run, and
// DrawColliders adds every collider's outline. The buffer is transient: Clear it once drawn.

#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class PhysicsDebugView {
 public:
  struct Line {
    Vec3 from;
    Vec3 to;
    Color color;
  };

  void AddLine(const Vec3& from, const Vec3& to, const Color& color) { lines_.push_back({from, to, color}); }
  const std::vector<Line>& lines() const { return lines_; }
  // Keeps the capacity, so a view cleared every frame stops allocating.
  void Clear() { lines_.clear(); }

  static constexpr Color kCastColor{1.f, 1.f, 0.f, 1.f};
  static constexpr Color kHitColor{1.f, 0.f, 0.f, 1.f};

 private:
  std::vector<Line> lines_;
};

}  // namespace engine

/*
 * Reads the aim marker's position, falling back to (0, 0) without a marker.
 */
#include "game/ui/uiw_gameplay.hpp"

namespace game {

engine::Vec2 UIWGameplay::AimScreenPosition() const {
  if (const engine::RectTransform* aim = _aim.Get()) {
    engine::Vec3 p = aim->position();
    return {p.x, p.y};
  }
  return {0.f, 0.f};
}

}  // namespace game

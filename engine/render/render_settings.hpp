#pragma once
// Scene-wide lighting and fog.

#include "engine/core/math.hpp"

namespace engine {

class RenderSettings {
 public:
  static Color ambientLight;
  // Linear fog by distance from the camera.
  static bool fog;
  static Color fogColor;
  static float fogStartDistance;
  static float fogEndDistance;
  static void Reset();
};

}  // namespace engine

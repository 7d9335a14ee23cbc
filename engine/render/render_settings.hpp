#pragma once
// Scene-wide lighting and fog of the engine run (a registration with its session, made from these
// defaults on first use): a run starts with the defaults whatever the run before it set.

#include "engine/core/math.hpp"

namespace engine {

class RenderSettings {
 public:
  // The current run's settings; throws std::logic_error when there is no engine.
  static RenderSettings& Current();
  // The current run's settings back to the defaults; nothing to do between runs.
  static void Reset();

  Color ambientLight{0.36f, 0.38f, 0.44f, 1.f};
  // Linear fog by distance from the camera.
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
  float fogStartDistance = 0.f;
  float fogEndDistance = 300.f;
};

}  // namespace engine

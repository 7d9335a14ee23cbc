/*
 * Resetting goes through Find, not Get, so clearing never creates a settings object by itself.
 */
#include "engine/render/render_settings.hpp"

#include "engine/core/run_state.hpp"

namespace engine {

RenderSettings& RenderSettings::Current() { return RunState<RenderSettings>::Get(); }

void RenderSettings::Reset() {
  if (RenderSettings* current = RunState<RenderSettings>::Find()) *current = RenderSettings{};
}

}  // namespace engine

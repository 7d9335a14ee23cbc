/*
 * Keeps the hook in per-run state: Set replaces the GLSL and its float list together, and Current
 * reads them back.
 */
#include "engine/render/lit_surface_hook.hpp"

#include "engine/core/run_state.hpp"

namespace engine {

void LitSurfaceHook::Set(LitSurfaceHook hook) { RunState<LitSurfaceHook>::Get() = std::move(hook); }

const LitSurfaceHook& LitSurfaceHook::Current() { return RunState<LitSurfaceHook>::Read(); }

}  // namespace engine

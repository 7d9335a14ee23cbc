/*
 * Registers a GLSL surface function that mixes a lit colour toward striped off-white, with the
 * material float that drives the mix.
 */
#include "game/app_core/cocoon_surface.hpp"

#include "engine/render/lit_surface_hook.hpp"

namespace game {

namespace {
// At ndl 0, wrap is 0.5, which leaves 0.8 of the brightness before strands.
constexpr const char* kCocoonSurface = R"(
uniform float u_blend;
vec3 LitSurface(vec3 color, vec3 normal, float ndl, vec3 world) {
  float wrap = ndl * 0.5 + 0.5;
  float strands = 0.9 + 0.1 * sin(world.y * 60.0 + sin(world.x * 23.0 + world.z * 17.0) * 3.0);
  vec3 cocoon = vec3(0.97, 0.96, 0.92) * (0.6 + 0.4 * wrap) * strands;
  return mix(color, cocoon, clamp(u_blend, 0.0, 1.0));
}
)";
}  // namespace

void InstallCocoonSurface() {
  engine::LitSurfaceHook hook;
  hook.glsl = kCocoonSurface;
  hook.floats = {{"_Blend", "u_blend"}};
  engine::LitSurfaceHook::Set(std::move(hook));
}

}  // namespace game

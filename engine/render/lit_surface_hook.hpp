#pragma once
// The lit program's surface hook: GLSL a game adds to the built-in lit shader (materials "Standard" and
// "Unlit") to change the final colour of a surface, with the material float properties it reads, so a
// game's own looks (a tint, a wrapping) need no branch in the engine. Without one the surface keeps
// its lit colour.
//
// The GLSL defines
//   vec3 LitSurface(vec3 color, vec3 normal, float ndl, vec3 world)
// color: the lit (or unlit) albedo; normal: the unit world normal; ndl: dot(normal, -light direction);
// world: the fragment's world position. It declares one `uniform float` per entry of `floats`, which
// every material fills from its float property of that entry (0 when the material has none).
//
// One hook per engine run (a registration with its session). Programs are compiled once per pipeline,
// on first use: set the hook before the first frame is drawn.

#include <string>
#include <vector>

namespace engine {

struct LitSurfaceHook {
  struct Float {
    std::string property;  // the material's float property, "_Name"
    std::string uniform;   // the GLSL uniform it fills
  };
  std::string glsl = "vec3 LitSurface(vec3 color, vec3 normal, float ndl, vec3 world) { return color; }\n";
  std::vector<Float> floats;

  // Throws std::logic_error when there is no engine.
  static void Set(LitSurfaceHook hook);
  // The current run's hook; the plain one between runs or when none was set.
  static const LitSurfaceHook& Current();
};

}  // namespace engine

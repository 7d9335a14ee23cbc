#pragma once
// The cocoon look of a captured enemy: "_Blend" of a lit material (0 none, 1 full) turns its surface
// silky white with soft wrapped light and fine strands, so the shape still reads. Added to the
// engine's lit shader as its surface hook; installed as each run starts, before anything is drawn.

namespace game {

// Sets the current engine run's engine::LitSurfaceHook to the cocoon blend.
void InstallCocoonSurface();

}  // namespace game

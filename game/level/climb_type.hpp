#pragma once
// How the hero lands on a perch: from below (hanging under it) or from above (standing on it). Chooses
// the jump animation.

#include "engine/core/enum_traits.hpp"

namespace game {

ENGINE_ENUM(ClimbType, Bottom, Top)

}  // namespace game

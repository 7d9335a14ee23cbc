#pragma once
// The colour schemes a level can wear, and the rules for switching between them. Content stores both
// by name; the order is the stored integer value and must not change. The number of schemes is the
// number of values of ColorSchemes.

#include "engine/core/enum_traits.hpp"

namespace game {

ENGINE_ENUM(ColorSchemes, ColorScheme1, ColorScheme2, ColorScheme3)
ENGINE_ENUM(ColorSchemeChangeLogic, RandomEveryLevel, RandomEveryXCompletedLevels, ChangeWithLevelProgression)

}  // namespace game

#pragma once
// The keys of the game's haptic feedback in VibrationsConfig. Content stores them by name; the order
// is the stored integer value and must not change.

#include "engine/core/enum_traits.hpp"

namespace game {

ENGINE_ENUM(VibrationsTypes, UIButtonClick, RoundWin, RoundLose)

}  // namespace game

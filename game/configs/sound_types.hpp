#pragma once
// The keys of the game's music and sound effects in SoundsConfig.
// Content stores them by name; the order is the stored integer value and must not change.

#include "engine/core/enum_traits.hpp"

namespace game {

ENGINE_ENUM(MusicTypes, DefaultMusic)
ENGINE_ENUM(SoundTypes, UIButtonClick, Shoot, Jump, Web)

}  // namespace game

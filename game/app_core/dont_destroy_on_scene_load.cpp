#include "game/app_core/dont_destroy_on_scene_load.hpp"

// The class lives in its header; this file gives it a translation unit, so that its type registers
// (content names it) even though no other code includes it.

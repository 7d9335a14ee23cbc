#include "game/systems/cs_color_scheme_picture_color.hpp"

// The class lives in its header; this file gives it a translation unit of its own, so that its type
// registers whatever else is linked.

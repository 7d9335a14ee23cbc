#pragma once
// What the connectivity monitor last found.

#include "engine/core/enum_traits.hpp"

namespace corvane {

// None: not yet known.
ENGINE_ENUM(InternetStatus, None, Connected, NotReachable)

}  // namespace corvane

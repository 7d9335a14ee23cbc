#pragma once
// Direction of the swipe being tracked on one axis.

#include "engine/core/enum_traits.hpp"

namespace corvane {

ENGINE_ENUM(SwipeDirection, None, Right, Left, Up, Down)

}  // namespace corvane

#pragma once
// Easing curves: map linear progress t in [0, 1] to eased progress. Every curve gives exactly 0 at t <= 0
// and exactly 1 at t >= 1, so a finished tween lands on its end value; Back and Elastic overshoot in
// between. OutQuad is the default of tweens.

#include "engine/core/enum_traits.hpp"

namespace engine {

ENGINE_ENUM(Ease, Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine,
            InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic)

float EaseValue(Ease ease, float t);

}  // namespace engine

#pragma once
// Where the latest probe request of the connectivity monitor stands.

#include "engine/core/enum_traits.hpp"

namespace corvane {

// Wait: a request is running.
ENGINE_ENUM(ConnectionAttemptState, None, Wait, Success, Error)

}  // namespace corvane

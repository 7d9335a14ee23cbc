/*
 * Forwards to the owning object, so `owner_` must be set before the call.
 */
#include "engine/core/component.hpp"

#include "engine/core/scene_object.hpp"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }

}  // namespace engine

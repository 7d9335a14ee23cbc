/*
 * Lets handles learn of an object's death through a shared flag that outlives it.
 */
#include "engine/core/object.hpp"

namespace engine {

Object::~Object() {
  if (liveness_) liveness_->alive = false;
}

const std::shared_ptr<detail::Liveness>& Object::Liveness() const {
  if (!liveness_) liveness_ = std::make_shared<detail::Liveness>();
  return liveness_;
}

}  // namespace engine

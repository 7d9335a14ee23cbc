#include "engine/core/behaviour.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

Behaviour::~Behaviour() {
  // Destroyed without its callbacks (engine shutdown, a detached hierarchy dropped): leave no dangling
  // entry in the engine's lists.
  if (Engine* e = Engine::TryCurrent()) e->OnBehaviourDisabled(*this);
  detail::ForgetInvocations(*this);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (owner_) owner_->SyncLifecycle(*this);
}

}  // namespace engine

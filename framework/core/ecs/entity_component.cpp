#include "framework/core/ecs/entity_component.hpp"

#include "framework/core/ecs/entity.hpp"

namespace corvane {

void EntityComponent<void>::OnCreate() { OnComponentCreation(); }

void EntityComponent<void>::OnEnable() {
  OnComponentEnable();
  RaiseEntityFlag();
}

void EntityComponent<void>::OnStart() {
  engine::SceneObject& go = gameObject();
  Entity* owner = go.GetComponent<Entity>();
  if (!owner) {
    // Its creation and enabling run at once: it catalogues this component with the others and registers.
    owner = &go.AddComponent<Entity>();
  } else {
    // A component added to the object after the entity was created would otherwise never count.
    owner->Catalog(*this);
  }
  parentEntity_ = owner;
  RaiseEntityFlag();
}

void EntityComponent<void>::OnDisable() {
  LifetimeDisposables.Clear();
  RaiseEntityFlag();
  OnComponentDisable();
}

void EntityComponent<void>::RaiseEntityFlag() const {
  if (Entity* e = parentEntity_.Get()) e->NeedToUpdateRegistration = true;
}

}  // namespace corvane

#include "framework/core/ecs/entity_component.hpp"

#include "framework/core/ecs/entity.hpp"
#include "framework/utilities/prohibited_handlers.hpp"

namespace corvane {

EntityComponent<void>::~EntityComponent() {
  if (cataloguedIn_) cataloguedIn_->Forget(*this);
}

void EntityComponent<void>::OnAttached() {
  // Complete by now, so GetType is the concrete class: a class derived from a component is checked as
  // itself, not as the class its base was made for.
  const engine::TypeKey& type = GetType();
  for (engine::Handler h : DeclaredAmong(type, kEntityProhibitedHandlers))
    engine::Log::Error("[EntityComponent]: Prohibited method declared! EntityComponent = " + std::string(type.Name()) +
                       "; methodName = " + std::string(engine::HandlerName(h)));
}

void EntityComponent<void>::OnCreate() { OnComponentCreation(); }

void EntityComponent<void>::OnEnable() {
  if (cataloguedIn_) cataloguedIn_->ComponentSwitched(bit_, true);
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
  ownerCatalogues_ = cataloguedIn_ == owner;
  RaiseEntityFlag();
}

void EntityComponent<void>::OnDisable() {
  if (cataloguedIn_) cataloguedIn_->ComponentSwitched(bit_, false);
  LifetimeDisposables.Clear();
  RaiseEntityFlag();
  OnComponentDisable();
}

void EntityComponent<void>::RaiseEntityFlag() const {
  // The catalogue link is cleared by the entity's destructor, so while it holds it is the live owner.
  if (ownerCatalogues_ && cataloguedIn_) {
    cataloguedIn_->SetNeedToUpdateRegistration(true);
  } else if (Entity* e = parentEntity_.Get()) {
    e->SetNeedToUpdateRegistration(true);
  }
}

}  // namespace corvane

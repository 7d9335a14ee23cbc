#pragma once
// One of the registry's three announcement streams (EntitiesContainer::EntityRegistered, ...): used like
// a CommandStream<Entity*>, but only the registry announces. Its subscribers and the entity-filtered
// systems are told in the order they subscribed, whichever kind they are (see EntityAnnouncer).
//
// The entity handed to a subscriber is alive for the call; keep it no longer than it stays registered.

#include <cstddef>
#include <functional>

#include "engine/reactive/disposable.hpp"
#include "engine/reactive/observable.hpp"
#include "framework/core/ecs/entity_announcer.hpp"

namespace corvane {

class Entity;
class EntitiesContainer;

class EntityAnnouncement {
 public:
  using Handler = std::function<void(Entity* const&)>;

  EntityAnnouncement(EntitiesContainer& container, EntityAnnouncementKind kind) : container_(container), kind_(kind) {}
  EntityAnnouncement(const EntityAnnouncement&) = delete;
  EntityAnnouncement& operator=(const EntityAnnouncement&) = delete;

  // Hears the announcements begun after it subscribed, until the handle is disposed.
  engine::Disposable Subscribe(Handler fn);
  std::size_t SubscriberCount() const;

  engine::Observable<Entity*> AsObservable() {
    return engine::Observable<Entity*>([this](Handler h) { return Subscribe(std::move(h)); });
  }
  template <class Pred>
  engine::Observable<Entity*> Where(Pred pred) {
    return AsObservable().Where(std::move(pred));
  }
  engine::Observable<Entity*> First() { return AsObservable().First(); }
  engine::Observable<Entity*> Skip(int count) { return AsObservable().Skip(count); }
  engine::Observable<Entity*> Delay(double seconds) { return AsObservable().Delay(seconds); }
  engine::Observable<Entity*> DelayFrame(int frames = 1) { return AsObservable().DelayFrame(frames); }

 private:
  EntitiesContainer& container_;
  EntityAnnouncementKind kind_;
};

}  // namespace corvane

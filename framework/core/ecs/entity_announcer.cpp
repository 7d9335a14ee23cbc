#include "framework/core/ecs/entity_announcer.hpp"

#include <bit>
#include <limits>
#include <utility>

#include "framework/core/ecs/entity.hpp"
#include "framework/core/ecs/on_entity_system.hpp"

namespace corvane {
namespace {
// Told to every watcher, whatever its filter: joining, leaving, a recomputation of unknown extent.
constexpr std::uint64_t kEveryType = ~std::uint64_t{0};
constexpr std::uint32_t kNoPosition = std::numeric_limits<std::uint32_t>::max();

bool Leaving(EntityAnnouncementKind kind) { return kind == EntityAnnouncementKind::Unregistered; }
bool JoiningOrUpdate(EntityAnnouncementKind kind) { return kind != EntityAnnouncementKind::Unregistered; }
bool AnyKind(EntityAnnouncementKind) { return true; }
}  // namespace

// Links a delivery in for the time of its call; the last one out settles what was removed meanwhile.
// Also on a throw: a hook's exception leaves the lists consistent on its way to the announcer's caller.
class EntityAnnouncer::Scope {
 public:
  Scope(EntityAnnouncer& announcer, Delivery& delivery) : announcer_(announcer), delivery_(delivery) {
    delivery.outer = announcer.innermost_;
    announcer.innermost_ = &delivery;
    ++announcer.depth_;
  }
  ~Scope() {
    announcer_.innermost_ = delivery_.outer;
    if (--announcer_.depth_ == 0) announcer_.Settle();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  EntityAnnouncer& announcer_;
  Delivery& delivery_;
};

EntityAnnouncer::EntityAnnouncer() = default;
EntityAnnouncer::~EntityAnnouncer() {
  // The handlers go while the lists are still whole but empty: one that owns a handle of another
  // listener disposes it here, and finds nothing to remove.
  std::vector<std::unique_ptr<Handler>> handlers = std::move(handlers_);
  std::vector<std::unique_ptr<Handler>> retired = std::move(retired_);
  handlers_.clear();
  retired_.clear();
  listeners_.clear();
  ++depth_;
}

std::uint64_t EntityAnnouncer::AddWatcher(OnEntitySystem& system) {
  const TypeSet& required = system.RequiredComponents();
  const TypeSet& excluded = system.ExcludedComponents();
  const std::uint64_t id = nextId_++;
  listeners_.push_back(Listener{required.FirstWord(), excluded.FirstWord(), &system,
                                nullptr, id, system.slot_, EntityAnnouncementKind::Registered,
                                required.AnyBeyondFirstWord() || excluded.AnyBeyondFirstWord()});
  IndexListener(static_cast<std::uint32_t>(listeners_.size() - 1));
  return id;
}

std::uint64_t EntityAnnouncer::AddSubscriber(EntityAnnouncementKind kind, Handler handler) {
  if (!handler) return 0;
  const std::uint64_t id = nextId_++;
  handlers_.push_back(std::make_unique<Handler>(std::move(handler)));
  listeners_.push_back(Listener{0, 0, nullptr, handlers_.back().get(), id, 0, kind, false});
  IndexListener(static_cast<std::uint32_t>(listeners_.size() - 1));
  return id;
}

void EntityAnnouncer::Remove(std::uint64_t id) noexcept {
  for (Listener& l : listeners_) {
    if (l.id != id || (!l.system && !l.handler)) continue;
    if (l.handler) {
      // Kept until no delivery runs: it may be the one executing now.
      for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].get() != l.handler) continue;
        retired_.push_back(std::move(handlers_[i]));
        handlers_[i] = std::move(handlers_.back());
        handlers_.pop_back();
        break;
      }
    }
    l.system = nullptr;
    l.handler = nullptr;
    holes_ = true;
    break;
  }
  if (depth_ == 0) Settle();
}

std::size_t EntityAnnouncer::SubscriberCount(EntityAnnouncementKind kind) const {
  std::size_t n = 0;
  for (const Listener& l : listeners_) n += l.handler && l.kind == kind;
  return n;
}

void EntityAnnouncer::Registered(Entity& entity) {
  EndDeliveries(entity, Leaving);
  Delivery d{&entity, nullptr, EntityAnnouncementKind::Registered, kEveryType, true, 0, listeners_.size(), 0, 0, nullptr};
  Scope scope(*this, d);
  WalkAll(d);
}

void EntityAnnouncer::Unregistered(Entity& entity) {
  EndDeliveries(entity, JoiningOrUpdate);
  Delivery d{&entity, nullptr, EntityAnnouncementKind::Unregistered, kEveryType, true, 0, listeners_.size(), 0, 0, nullptr};
  Scope scope(*this, d);
  WalkAll(d);
}

void EntityAnnouncer::Updated(Entity& entity, std::uint64_t changed, bool changedBeyond) {
  Delivery d{&entity, nullptr, EntityAnnouncementKind::RegistrationUpdated, changed, changedBeyond, 0, 0, 0, 0, nullptr};
  // One changed type (the usual switch); tested by hand: without POPCNT has_single_bit is a library call.
  if (changed != kEveryType && !changedBeyond && changed != 0 && (changed & (changed - 1)) == 0) {
    d.watchers = &watchersOfType_[static_cast<std::size_t>(std::countr_zero(changed))];
    d.end = d.watchers->size();
    d.endSubscriber = updateSubscribers_.size();
    if (d.end == 0 && d.endSubscriber == 0) return;
    Scope scope(*this, d);
    WalkOneType(d);
    return;
  }
  // A recomputation that changed nothing reaches only the subscribers.
  if (changed == 0 && !changedBeyond && updateSubscribers_.empty()) return;
  d.end = listeners_.size();
  Scope scope(*this, d);
  WalkAll(d);
}

void EntityAnnouncer::Destroying(const Entity& entity) {
  for (Delivery* d = innermost_; d; d = d->outer) {
    if (d->entity != &entity) continue;
    if (d->kind == EntityAnnouncementKind::Unregistered) WalkAll(*d);
    d->entity = nullptr;
  }
}

void EntityAnnouncer::Gone(const Entity& entity) noexcept { EndDeliveries(entity, AnyKind); }

void EntityAnnouncer::EndDeliveries(const Entity& entity, bool (*which)(EntityAnnouncementKind)) noexcept {
  for (Delivery* d = innermost_; d; d = d->outer)
    if (d->entity == &entity && which(d->kind)) d->entity = nullptr;
}

void EntityAnnouncer::WalkAll(Delivery& d) {
  // Listeners that join meanwhile land past d.end; removed ones turn empty where they stand. Each is
  // copied before its call: the call may add listeners (and move the list).
  while (d.entity && d.next < d.end) {
    const Listener l = listeners_[d.next++];
    if (l.system) {
      if (d.kind != EntityAnnouncementKind::RegistrationUpdated) {
        Tell(d, l);
        continue;
      }
      // A filter that names no changed type gives the same answer as before (a system without filters
      // names none, so only joining and leaving reach it).
      if (d.changed != kEveryType && ((l.required | l.excluded) & d.changed) == 0 && !(l.beyond && d.changedBeyond))
        continue;
      Tell(d, l);
    } else if (l.handler && l.kind == d.kind) {
      Tell(d, l);
    }
  }
}

void EntityAnnouncer::WalkOneType(Delivery& d) {
  const std::vector<std::uint32_t>& watchers = *d.watchers;
  if (d.endSubscriber == 0) {
    // Nobody subscribed to recomputations: the watchers naming the type, and nothing to merge.
    while (d.entity && d.next < d.end) {
      const Listener l = listeners_[watchers[d.next++]];
      if (l.system) TellWatcherOfUpdate(*d.entity, l);
    }
    return;
  }
  // The watchers naming the type and the update subscribers, merged by their place in the list.
  while (d.entity) {
    const std::uint32_t watcher = d.next < d.end ? watchers[d.next] : kNoPosition;
    const std::uint32_t subscriber = d.nextSubscriber < d.endSubscriber ? updateSubscribers_[d.nextSubscriber] : kNoPosition;
    if (watcher == kNoPosition && subscriber == kNoPosition) return;
    if (watcher < subscriber) {
      ++d.next;
      const Listener l = listeners_[watcher];
      if (l.system) TellWatcherOfUpdate(*d.entity, l);
    } else {
      ++d.nextSubscriber;
      const Listener l = listeners_[subscriber];
      if (l.handler) Tell(d, l);
    }
  }
}

void EntityAnnouncer::Tell(Delivery& d, const Listener& l) {
  Entity* entity = d.entity;
  if (l.handler) {
    (*l.handler)(entity);
    return;
  }
  switch (d.kind) {
    case EntityAnnouncementKind::Registered:
      l.system->HandleRegistered(*entity);
      break;
    case EntityAnnouncementKind::Unregistered:
      l.system->HandleUnregistered(*entity);
      break;
    case EntityAnnouncementKind::RegistrationUpdated:
      TellWatcherOfUpdate(*entity, l);
      break;
  }
}

void EntityAnnouncer::TellWatcherOfUpdate(Entity& entity, const Listener& l) {
  if (l.beyond) {
    l.system->HandleUpdated(entity);
    return;
  }
  // The system's own test, on the copy of its filter and the entity's current types (an earlier hook
  // may have changed them): most announcements change nothing for it.
  const std::uint64_t types = entity.EnabledComponents().FirstWord();
  const bool suited = ((l.required & ~types) | (l.excluded & types)) == 0;
  const bool affected = (entity.SystemState(l.slot) & OnEntitySystem::kAffected) != 0;
  if (suited != affected) l.system->Switch(entity, suited);
}

void EntityAnnouncer::Settle() noexcept {
  // Destroying a retired handler may remove more listeners: go on until nothing is left to settle.
  while (holes_ || !retired_.empty()) {
    if (holes_) {
      holes_ = false;
      std::size_t kept = 0;
      for (const Listener& l : listeners_)
        if (l.system || l.handler) listeners_[kept++] = l;
      listeners_.resize(kept);
      for (auto& positions : watchersOfType_) positions.clear();
      updateSubscribers_.clear();
      for (std::uint32_t i = 0; i < listeners_.size(); ++i) IndexListener(i);
    }
    std::vector<std::unique_ptr<Handler>> dead = std::move(retired_);
    retired_.clear();
    ++depth_;  // a removal from a dying handler only marks; this loop settles it
    dead.clear();
    --depth_;
  }
}

void EntityAnnouncer::IndexListener(std::uint32_t position) {
  const Listener& l = listeners_[position];
  if (l.system) {
    for (std::uint64_t types = l.required | l.excluded; types != 0; types &= types - 1)
      watchersOfType_[static_cast<std::size_t>(std::countr_zero(types))].push_back(position);
  } else if (l.handler && l.kind == EntityAnnouncementKind::RegistrationUpdated) {
    updateSubscribers_.push_back(position);
  }
}

}  // namespace corvane

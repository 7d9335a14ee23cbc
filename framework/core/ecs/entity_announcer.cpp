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
    if (--announcer_.depth_ == 0 && (announcer_.holes_ || !announcer_.retired_.empty())) announcer_.Settle();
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
  ids_.clear();
  ++depth_;
}

std::uint64_t EntityAnnouncer::AddWatcher(OnEntitySystem& system) {
  const TypeSet& required = system.RequiredComponents();
  const TypeSet& excluded = system.ExcludedComponents();
  listeners_.push_back(Listener{required.FirstWord(), excluded.FirstWord(), &system, system.slot_,
                                EntityAnnouncementKind::Registered, true,
                                required.AnyBeyondFirstWord() || excluded.AnyBeyondFirstWord()});
  ids_.push_back(nextId_++);
  IndexListener(static_cast<std::uint32_t>(listeners_.size() - 1));
  return ids_.back();
}

std::uint64_t EntityAnnouncer::AddSubscriber(EntityAnnouncementKind kind, Handler handler) {
  if (!handler) return 0;
  handlers_.push_back(std::make_unique<Handler>(std::move(handler)));
  listeners_.push_back(Listener{0, 0, handlers_.back().get(), 0, kind, false, false});
  ids_.push_back(nextId_++);
  IndexListener(static_cast<std::uint32_t>(listeners_.size() - 1));
  return ids_.back();
}

void EntityAnnouncer::Remove(std::uint64_t id) noexcept {
  for (std::size_t at = 0; at < listeners_.size(); ++at) {
    Listener& l = listeners_[at];
    if (ids_[at] != id || !l.target) continue;
    if (Handler* handler = l.handler()) {
      // Kept until no delivery runs: it may be the one executing now.
      for (std::size_t i = 0; i < handlers_.size(); ++i) {
        if (handlers_[i].get() != handler) continue;
        retired_.push_back(std::move(handlers_[i]));
        handlers_[i] = std::move(handlers_.back());
        handlers_.pop_back();
        break;
      }
    }
    l.target = nullptr;
    holes_ = true;
    break;
  }
  if (depth_ == 0) Settle();
}

std::size_t EntityAnnouncer::SubscriberCount(EntityAnnouncementKind kind) const {
  std::size_t n = 0;
  for (const Listener& l : listeners_) n += l.handler() && l.kind == kind;
  return n;
}

// The system's own test, on the copy of its filter: most announcements change nothing for it, and that
// case stays inline in the walks. True when it called the system, whose hooks may have changed anything.
inline bool EntityAnnouncer::TellWatcherOfUpdate(Entity& entity, std::uint64_t types, const Listener& l) {
  auto* system = static_cast<OnEntitySystem*>(l.target);
  if (l.beyond) {
    system->HandleUpdated(entity);
    return true;
  }
  const bool suited = ((l.required & ~types) | (l.excluded & types)) == 0;
  const bool affected = (entity.SystemState(l.slot) & OnEntitySystem::kAffected) != 0;
  if (suited == affected) return false;
  system->Switch(entity, suited);
  return true;
}

void EntityAnnouncer::Registered(Entity& entity) {
  AnnounceToEveryone(entity, EntityAnnouncementKind::Registered, Leaving);
}

void EntityAnnouncer::Unregistered(Entity& entity) {
  AnnounceToEveryone(entity, EntityAnnouncementKind::Unregistered, JoiningOrUpdate);
}

void EntityAnnouncer::AnnounceToEveryone(Entity& entity, EntityAnnouncementKind kind,
                                         bool (*overtaken)(EntityAnnouncementKind)) {
  EndDeliveries(entity, overtaken);
  Delivery d(&entity, kind);
  d.end = listeners_.size();
  Scope scope(*this, d);
  WalkAll(d);
}

void EntityAnnouncer::Updated(Entity& entity, std::uint64_t changed, bool changedBeyond) {
  // One changed type (the usual switch); tested by hand: without POPCNT has_single_bit is a library call.
  if (changed != kEveryType && !changedBeyond && changed != 0 && (changed & (changed - 1)) == 0) {
    // The watchers naming the type and the update subscribers, by their place in the list: a run of
    // watchers up to the next subscriber, that subscriber, and so on (one run when none subscribed).
    // Never resumed (only a leaving is), so the cursors stay here; only a call may end the delivery or
    // change the entity's types.
    const std::vector<std::uint32_t>& watchers = watchersOfType_[static_cast<std::size_t>(std::countr_zero(changed))];
    const std::size_t end = watchers.size();
    const std::size_t endSubscriber = updateSubscribers_.size();
    if (end == 0 && endSubscriber == 0) return;
    Delivery d(&entity, EntityAnnouncementKind::RegistrationUpdated);
    Scope scope(*this, d);
    std::uint64_t types = entity.EnabledComponents().FirstWord();
    std::size_t i = 0;
    for (std::size_t j = 0;; ++j) {
      const std::uint32_t subscriber = j < endSubscriber ? updateSubscribers_[j] : kNoPosition;
      for (; i < end; ++i) {
        const std::uint32_t at = watchers[i];
        if (at > subscriber) break;
        const Listener l = listeners_[at];
        if (!l.target || !TellWatcherOfUpdate(entity, types, l)) continue;
        if (!d.entity) return;
        types = entity.EnabledComponents().FirstWord();
      }
      if (subscriber == kNoPosition) return;
      if (void* handler = listeners_[subscriber].target) {
        Entity* announced = &entity;
        (*static_cast<Handler*>(handler))(announced);
        if (!d.entity) return;
        types = entity.EnabledComponents().FirstWord();
      }
    }
  }
  // A recomputation that changed nothing reaches only the subscribers.
  if (changed == 0 && !changedBeyond && updateSubscribers_.empty()) return;
  Delivery d(&entity, EntityAnnouncementKind::RegistrationUpdated);
  d.end = listeners_.size();
  d.changed = changed;
  d.changedBeyond = changedBeyond;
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
  // Listeners that join meanwhile land past d.end; removed ones turn empty where they stand. What a
  // listener's call needs is read before the call: it may add listeners (and move the list).
  const EntityAnnouncementKind kind = d.kind;
  if (kind != EntityAnnouncementKind::RegistrationUpdated) {
    const bool joining = kind == EntityAnnouncementKind::Registered;
    while (d.entity && d.next < d.end) {
      const Listener& l = listeners_[d.next++];
      void* target = l.target;
      if (!target) continue;
      if (l.watcher) {
        auto* system = static_cast<OnEntitySystem*>(target);
        if (joining) {
          system->HandleRegistered(*d.entity);
        } else {
          system->HandleUnregistered(*d.entity);
        }
      } else if (l.kind == kind) {
        (*static_cast<Handler*>(target))(d.entity);
      }
    }
    return;
  }
  std::uint64_t types = d.entity->EnabledComponents().FirstWord();
  while (d.entity && d.next < d.end) {
    const Listener l = listeners_[d.next++];
    if (!l.target) continue;
    if (l.watcher) {
      // A filter that names no changed type gives the same answer as before (a system without filters
      // names none, so only joining and leaving reach it).
      if (d.changed != kEveryType && ((l.required | l.excluded) & d.changed) == 0 && !(l.beyond && d.changedBeyond))
        continue;
      if (!TellWatcherOfUpdate(*d.entity, types, l)) continue;
    } else if (l.kind == kind) {
      (*static_cast<Handler*>(l.target))(d.entity);
    } else {
      continue;
    }
    // Something ran: the delivery may be over, and the entity's types may have changed.
    if (d.entity) types = d.entity->EnabledComponents().FirstWord();
  }
}

void EntityAnnouncer::Settle() noexcept {
  // Destroying a retired handler may remove more listeners: go on until nothing is left to settle.
  while (holes_ || !retired_.empty()) {
    if (holes_) {
      holes_ = false;
      std::size_t kept = 0;
      for (std::size_t at = 0; at < listeners_.size(); ++at) {
        if (!listeners_[at].target) continue;
        listeners_[kept] = listeners_[at];
        ids_[kept++] = ids_[at];
      }
      listeners_.resize(kept);
      ids_.resize(kept);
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
  if (!l.target) return;
  if (l.watcher) {
    for (std::uint64_t types = l.required | l.excluded; types != 0; types &= types - 1)
      watchersOfType_[static_cast<std::size_t>(std::countr_zero(types))].push_back(position);
  } else if (l.kind == EntityAnnouncementKind::RegistrationUpdated) {
    updateSubscribers_.push_back(position);
  }
}

}  // namespace corvane

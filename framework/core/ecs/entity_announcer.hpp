#pragma once
// Who hears the registry's announcements, and the delivery of them: the entity-filtered systems
// (watchers) and the subscribers of the three streams, in one list in the order they joined, so that
// everyone is told in subscription order whichever kind it is.
//
// A recomputation reaches only the watchers whose filter names a type that changed (a switch costs what
// it concerns, not one call per system); every subscriber of EntityRegistrationUpdated hears it. A
// listener that joins during an announcement hears only announcements begun after it joined; one that
// leaves is not told any more, not even the rest of the announcement in progress.
//
// Hooks run inside a delivery and may change the entity being announced, even destroy it at once, so
// a delivery about an entity ends early when a newer change of its registration overtakes it:
// - an entity that leaves the registry (disabled, or destroyed) while its registration or recomputation
//   is being announced: the rest of that announcement is dropped, everyone having heard of its leaving;
// - an entity that joins again while its leaving is being announced: the rest of that one is dropped;
// - an entity destroyed while its leaving is being announced: those not told yet are told at once,
//   while it is still whole (its destruction handler), and the delivery ends there.
// A recomputation announced again while an earlier one is being delivered does not end the earlier
// one: the systems' test reads the entity's current types, so telling one twice changes nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace corvane {

class Entity;
class OnEntitySystem;

enum class EntityAnnouncementKind : std::uint8_t { Registered, RegistrationUpdated, Unregistered };

class EntityAnnouncer {
 public:
  using Handler = std::function<void(Entity* const&)>;

  EntityAnnouncer();
  ~EntityAnnouncer();
  EntityAnnouncer(const EntityAnnouncer&) = delete;
  EntityAnnouncer& operator=(const EntityAnnouncer&) = delete;

  // A system's filter and slot, copied now. Returns the listener's id.
  std::uint64_t AddWatcher(OnEntitySystem& system);
  // Null handlers are not added (id 0).
  std::uint64_t AddSubscriber(EntityAnnouncementKind kind, Handler handler);
  void Remove(std::uint64_t id) noexcept;
  std::size_t SubscriberCount(EntityAnnouncementKind kind) const;

  void Registered(Entity& entity);
  // `changed`: the types among the first 64 whose state may differ from the entity's previous
  // announcement; `changedBeyond`: some later one may too.
  void Updated(Entity& entity, std::uint64_t changed, bool changedBeyond);
  void Unregistered(Entity& entity);
  // From the entity's destruction handler (it is still whole): a leaving of it still being announced is
  // told to the rest now.
  void Destroying(const Entity& entity);
  // From the entity's destructor: whatever is still being announced about it is dropped.
  void Gone(const Entity& entity) noexcept;

 private:
  // 32 bytes: a recomputation copies one per watcher it visits.
  struct Listener {
    std::uint64_t required;  // watcher: its filter among the first 64 types
    std::uint64_t excluded;
    void* target;            // the watcher's system or the subscriber's handler; null once removed
    std::uint32_t slot;      // watcher: the system's slot
    EntityAnnouncementKind kind;  // subscriber: what it hears
    bool watcher;
    bool beyond;  // watcher: the filter names a later type, the system tests whole sets
    Handler* handler() const { return watcher ? nullptr : static_cast<Handler*>(target); }
  };
  // One announcement being delivered; on the stack of the call that announces, chained to the one it is
  // nested in. Only a whole walk keeps its place here (a leaving may be finished by another call); a
  // recomputation's short walk keeps its cursors in registers.
  struct Delivery {
    Delivery(Entity* e, EntityAnnouncementKind k) : entity(e), kind(k) {}
    Entity* entity;  // null once the delivery is over
    Delivery* outer = nullptr;
    EntityAnnouncementKind kind;
    std::size_t next = 0;  // whole walk: the next listener, and the end of the list as it began
    std::size_t end = 0;
    std::uint64_t changed = 0;  // whole walk of a recomputation: what changed
    bool changedBeyond = false;
  };
  class Scope;

  // Joining and leaving: every listener, after the deliveries of the kinds it overtakes ended.
  void AnnounceToEveryone(Entity& entity, EntityAnnouncementKind kind, bool (*overtaken)(EntityAnnouncementKind));
  void WalkAll(Delivery& d);
  // True when it called the system (whose hooks may have changed anything).
  bool TellWatcherOfUpdate(Entity& entity, std::uint64_t types, const Listener& l);
  void EndDeliveries(const Entity& entity, bool (*which)(EntityAnnouncementKind)) noexcept;
  void Settle() noexcept;
  void IndexListener(std::uint32_t position);

  std::vector<Listener> listeners_;
  std::vector<std::uint64_t> ids_;  // beside listeners_, place for place
  // The handlers of the subscribers; one removed during a delivery waits in retired_ until none runs.
  std::vector<std::unique_ptr<Handler>> handlers_;
  std::vector<std::unique_ptr<Handler>> retired_;
  // For each of the first 64 types, the positions of the watchers whose filter names it, and the
  // positions of the update subscribers: ascending, so that a recomputation that changed one type (the
  // usual switch) visits just those, in order.
  std::array<std::vector<std::uint32_t>, 64> watchersOfType_;
  std::vector<std::uint32_t> updateSubscribers_;
  std::uint64_t nextId_ = 1;
  Delivery* innermost_ = nullptr;
  int depth_ = 0;
  bool holes_ = false;  // removed listeners to drop once no delivery runs
};

}  // namespace corvane

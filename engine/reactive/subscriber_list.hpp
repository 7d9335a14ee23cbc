#pragma once
// The subscribers of one stream, in subscription order, with re-entrancy rules that every stream shares:
// - a subscriber added during a notification is held back until the outermost notification ends: it
//   does not receive the value being delivered (nor values of notifications nested in it), except that
//   a DispatchLatest begun after it joined reaches it too, so that it is not left with an older value;
// - a subscriber disposed during a notification is not called afterwards, not even by the notification
//   in progress; its callable is destroyed only once no notification runs (never while it executes);
// - a stream destroyed during its own notification calls nobody else.
// An exception thrown by a subscriber leaves the list consistent and propagates to the notifier; the
// remaining subscribers are not called for that value.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/reactive/disposable.hpp"
#include "engine/reactive/disposable_target.hpp"

namespace engine::detail {

template <class... Args>
class SubscriberList final : public DisposableTarget {
 public:
  using Fn = std::function<void(Args...)>;

  static TargetPtr<SubscriberList> Create() { return TargetPtr<SubscriberList>(new SubscriberList()); }

  Disposable Add(Fn fn) {
    if (closed_ || !fn) return {};
    const std::uint64_t id = nextId_++;
    if (Notifying()) {
      pending_.push_back(Slot{std::move(fn), id, true});
      MarkDirty();
    } else {
      slots_.push_back(Slot{std::move(fn), id, true});
    }
    return Disposable(this, id);
  }

  [[gnu::always_inline]] void Dispatch(Args... args) {
    // A nested dispatch (from a subscriber) leaves the flag and the settling to the outermost one: the
    // common, outermost one then keeps nothing live across the calls but the walk itself.
    if (notifying_) [[unlikely]] {
      DeliverFrom(slots_.data(), SlotsEnd(), args...);
      return;
    }
    // No notification runs, so every slot is live and nothing waits to be settled: until a call raises
    // the dirty flag (any addition or disposal during the notification does), the walk tests nothing
    // per slot but that flag, which the end of the walk reads anyway; once it is raised the rest of the
    // walk goes by the slots' own flags, out of line. (A handler rather than a scope object: some
    // builds kept the object on the stack, a store per dispatch.)
    Slot* s = slots_.data();
    Slot* const end = SlotsEnd();
    if (s == end) return;
    notifying_ = 1;
    try {
      do {
        s->fn(args...);
        ++s;
        if (dirty_) [[unlikely]] {
          DeliverRest(s, end, args...);
          break;
        }
      } while (s != end);
    } catch (...) {
      EndOutermost();
      throw;
    }
    EndOutermost();
  }

  // Like Dispatch, but a nested DispatchLatest stops this one: the newer value has reached everyone,
  // so nobody is left holding an older one. The counter lives here, not in the owner, because the
  // owner may be destroyed by a subscriber while this runs.
  void DispatchLatest(Args... args) {
    Scope scope(*this);
    const std::uint64_t mine = ++generation_;
    // Those that joined during an outer notification, before this one began, heard an older value: they
    // hear this one too (the outer delivery stops here, so none would be left behind).
    const std::size_t waiting = pending_.size();
    for (Slot *s = slots_.data(), *end = s + slots_.size(); s != end && generation_ == mine; ++s)
      if (s->live) s->fn(args...);
    for (std::size_t i = 0; i < waiting && generation_ == mine; ++i) {
      if (!pending_[i].live) continue;
      Fn fn = pending_[i].fn;  // a copy: pending_ may grow, and move, while it runs
      fn(args...);
    }
  }

  // The owning stream is gone: nobody is called any more.
  void Close() noexcept {
    closed_ = true;
    if (Notifying()) {
      for (auto& s : slots_) s.live = false;
      for (auto& s : pending_) s.live = false;
      MarkDirty();
      return;
    }
    // Moved out before destruction: a callable may own a Disposable of this very list.
    auto slots = std::move(slots_);
    auto pending = std::move(pending_);
    slots_.clear();
    pending_.clear();
  }

  std::size_t Count() const {
    std::size_t n = 0;
    for (auto& s : slots_) n += s.live;
    for (auto& s : pending_) n += s.live;
    return n;
  }

  void DisposeEntry(std::uint64_t id) noexcept override {
    if (Remove(slots_, id)) return;
    Remove(pending_, id);
  }

 private:
  struct Slot {
    Fn fn;
    std::uint64_t id;
    bool live;
  };

  // slots_ does not reallocate during a notification: additions wait in pending_. (From the end
  // iterator rather than data() + size(), which some compilers turn into a division and a product.)
  Slot* SlotsEnd() noexcept { return std::to_address(slots_.end()); }
  void DeliverFrom(Slot* s, Slot* end, Args... args) {
    for (; s != end; ++s)
      if (s->live) s->fn(args...);
  }
  // The rest of an outermost walk after something changed: kept out of the common walk's code.
  [[gnu::cold, gnu::noinline]] void DeliverRest(Slot* s, Slot* end, Args... args) { DeliverFrom(s, end, args...); }

  // The end of the outermost Dispatch (also on a throw): clears the mark and settles the list if
  // anything changed meanwhile.
  void EndOutermost() noexcept {
    notifying_ = 0;
    if (dirty_) [[unlikely]]
      Settle();
  }

  // Marks the notification in progress; settles the list when the outermost one ends, also on throw.
  // Only the outermost scope writes the flag back, and it writes a constant: back-to-back dispatches
  // then carry no value from one to the next through memory. (A depth counter decremented on the way
  // out made each dispatch wait for the previous one's store, which at one subscriber cost as much as
  // the call itself.)
  class Scope {
   public:
    explicit Scope(SubscriberList& list) noexcept : list_(list), nested_(list.notifying_ != 0) { list_.notifying_ = 1; }
    ~Scope() {
      if (nested_) return;
      list_.notifying_ = 0;
      if (list_.dirty_) list_.Settle();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    SubscriberList& list_;
    const bool nested_;
  };

  SubscriberList() = default;

  bool Remove(std::vector<Slot>& list, std::uint64_t id) noexcept {
    // Ids grow with each Add and pending entries join at the end, so both vectors stay sorted.
    auto it = std::lower_bound(list.begin(), list.end(), id, [](const Slot& s, std::uint64_t v) { return s.id < v; });
    if (it == list.end() || it->id != id) return false;
    if (Notifying()) {
      it->live = false;
      MarkDirty();
      return true;
    }
    Fn dead = std::move(it->fn);
    list.erase(it);
    return true;  // `dead` goes last, when the list is consistent again
  }

  void Settle() noexcept {
    dirty_ = 0;
    if (refs() == 0) {
      delete this;
      return;
    }
    // Dead callables are destroyed only once the list is consistent again: destroying one may dispose
    // something else in this list, or release the last reference to it (hence the guard reference).
    // The scratch vector keeps its capacity between settles, so a steady subscribe/dispose rhythm
    // does not allocate here.
    AddRef();
    std::vector<Fn> dead;
    dead.swap(graveyard_);
    auto keep = std::remove_if(slots_.begin(), slots_.end(), [&](Slot& s) {
      if (!s.live) dead.push_back(std::move(s.fn));
      return !s.live;
    });
    slots_.erase(keep, slots_.end());
    for (auto& p : pending_) {
      if (p.live)
        slots_.push_back(std::move(p));
      else
        dead.push_back(std::move(p.fn));
    }
    pending_.clear();
    dead.clear();
    if (graveyard_.capacity() < dead.capacity()) graveyard_.swap(dead);
    Release();
  }

  void OnUnreferenced() noexcept override {
    if (Notifying()) {
      MarkDirty();  // the outermost notification deletes the list when it ends
      return;
    }
    delete this;
  }

  std::vector<Slot> slots_;
  std::vector<Slot> pending_;
  std::vector<Fn> graveyard_;
  std::uint64_t nextId_ = 1;
  std::uint64_t generation_ = 0;
  bool Notifying() const noexcept { return notifying_ != 0; }
  void MarkDirty() noexcept { dirty_ = 1; }

  // Whether a notification runs (nested ones included), and whether something waits to be settled
  // once none does; outside a notification the second is always clear. Words, not bytes: each
  // dispatch writes the first and reads both back at once, and byte-wide flags written and read back
  // like that cost a third of a one-subscriber dispatch on the machines we measure on.
  std::uint32_t notifying_ = 0;
  std::uint32_t dirty_ = 0;
  bool closed_ = false;
};

}  // namespace engine::detail

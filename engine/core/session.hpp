#pragma once
// Session: everything that lives for one engine run and must not outlive it. The engine owns one; its
// services (the physics world, the task scheduler, ...), the platform services installed for the run
// (haptics, audio backend, ...) and the framework's per-run registries (scene singletons, operations)
// are registrations with it instead of statics, so that a second engine in the same process (every test
// builds one) starts from nothing that the first one left.
//
// Teardown order (Engine::~Engine), each step while everything of the later steps still answers:
//   1. the objects of every scene go, with their destruction callbacks; they may still reach every
//      registration and the engine (Engine::Current() still answers);
//   2. the scenes go;
//   3. the engine stops being current: Engine::TryCurrent() is null, so nothing can make a new
//      registration (a service's Get() answers "no engine");
//   4. the frame hooks go (a service's destructor may still call RemoveHook: it finds nothing);
//   5. Close(): the registrations end, newest first (one made later may use one made before it; a
//      registration that another one reaches from its destructor was made before it, as RAII orders
//      members). Find() answers null for one that has ended, and Get() refuses once closing began.
// Nothing is made or found by a closed session; a new engine brings a new session with a new id().
//
// A registration is keyed by its C++ type: one T per session. Everything on the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
// The process-wide number of a registration type: an index into every session's table, given out on
// first use. It names a type, not a run, so it is the same in every session.
std::size_t NextSessionSlot();
template <class T>
std::size_t SessionSlotOf() {
  static const std::size_t slot = NextSessionSlot();
  return slot;
}
}  // namespace detail

class Session {
 public:
  Session();
  // Ends whatever Close() has not ended yet.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Unique in the process and never 0 (0 stands for "no session").
  std::uint64_t id() const { return id_; }
  bool closing() const { return closing_; }

  // The session's T, made from `args` on first use. Throws std::logic_error once the session is
  // closing: what asks then is torn down itself and must treat the registration as gone.
  template <class T, class... Args>
  T& Get(Args&&... args) {
    if (T* existing = Find<T>()) return *existing;
    return Put(std::make_unique<T>(std::forward<Args>(args)...));
  }
  // The session's T, or null (never made, replaced by null, or ended by Close()).
  template <class T>
  T* Find() const {
    const std::size_t slot = detail::SessionSlotOf<T>();
    return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
  }
  // Puts `value` (null: nothing) in T's place and hands back the one it replaces: the install slots.
  // The new value counts as made now (it ends before everything made earlier).
  template <class T>
  std::unique_ptr<T> Replace(std::unique_ptr<T> value) {
    std::unique_ptr<T> previous(static_cast<T*>(Release(detail::SessionSlotOf<T>())));
    if (value) Put(std::move(value));
    return previous;
  }

  // Ends every registration, newest first (see the teardown order above). Idempotent.
  void Close();

 private:
  struct Entry {
    std::size_t slot;
    void* object;
    void (*destroy)(void*);
  };

  template <class T>
  T& Put(std::unique_ptr<T> value) {
    if (closing_) throw std::logic_error("the engine session is closing: nothing new can be registered with it");
    T* raw = value.get();
    Add(detail::SessionSlotOf<T>(), raw, [](void* p) { delete static_cast<T*>(p); });
    value.release();  // owned by the entry from here on
    return *raw;
  }
  void Add(std::size_t slot, void* object, void (*destroy)(void*));
  // Takes the slot's object out of the session (its owner is now the caller); null when empty.
  void* Release(std::size_t slot);

  std::uint64_t id_;
  bool closing_ = false;
  std::vector<Entry> entries_;  // in order of registration
  std::vector<void*> bySlot_;   // indexed by SessionSlotOf<T>()
};

}  // namespace engine

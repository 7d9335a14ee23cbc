#pragma once
// Ref<T>: a weak, checked handle to an engine object. It reads as null once the object is destroyed
// ("a destroyed object counts as null"), so holders never see a dangling pointer.

#include <cassert>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "engine/core/object.hpp"

namespace engine {

// Dereferencing a Ref whose object is gone (or that never had one): check the handle first.
class DeadRefError : public std::logic_error {
 public:
  DeadRefError() : std::logic_error("Ref used after its object was destroyed (or while empty): check it first") {}
};

namespace detail {
// Out of line and cold, so that the check costs each dereference one branch.
[[noreturn]] void ThrowDeadRef();
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object) {
    if (object) liveness_ = static_cast<const Object*>(object)->Liveness();
  }
  Ref(T& object) : Ref(&object) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return liveness_ && liveness_->alive ? ptr_ : nullptr; }
  // Throws DeadRefError (after the assert, in builds that have asserts) when the object is gone: a
  // null handle is never dereferenced, in any build.
  T* operator->() const {
    T* p = Get();
    if (!p) [[unlikely]] {
      assert(false && "Ref used after its object was destroyed: check it first");
      detail::ThrowDeadRef();
    }
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }

  void Reset() {
    liveness_.reset();
    ptr_ = nullptr;
  }

  // Two handles are equal when they read the same; every dead handle equals null.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  std::shared_ptr<const detail::Liveness> liveness_;
  T* ptr_ = nullptr;
};

// Dynamic cast through handles: null when the object is gone or not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
  return Ref<U>(dynamic_cast<U*>(ref.Get()));
}

}  // namespace engine

#pragma once
// Base of everything the engine names and hands out checked handles to: scene objects, components,
// assets. Not copyable: identity matters (handles, registries).

#include <memory>
#include <string>

#include "engine/core/type_key.hpp"

namespace engine {

namespace detail {
// Shared between an object and its handles; the object clears it when it dies.
struct Liveness {
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  using EngineSelf = Object;
  using EngineSuper = void;
  static const TypeKey& StaticType() { return TypeKeyOf<Object>(); }
  virtual const TypeKey& GetType() const { return StaticType(); }

  Object() = default;
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Made on first request, so objects nobody holds a handle to pay nothing.
  const std::shared_ptr<detail::Liveness>& Liveness() const;

 private:
  std::string name_;
  mutable std::shared_ptr<detail::Liveness> liveness_;
};

}  // namespace engine

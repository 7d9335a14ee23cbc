#pragma once
// A piece of data or behaviour attached to exactly one scene object, which owns it.

#include "engine/core/object.hpp"

namespace engine {

class SceneObject;
class Transform;
class FieldVisitor;

class Component : public Object {
  ENGINE_OBJECT(Component, Object)

 public:
  Component() { ++instances_; }
  ~Component() override { --instances_; }

  // Components in existence, on live or detached objects (transforms included): what a long run checks
  // for leaks.
  static int instanceCount() { return instances_; }

  SceneObject& gameObject() const { return *owner_; }
  // False while the component is not attached to a scene object yet (inside its constructor).
  bool HasOwner() const { return owner_ != nullptr; }
  Transform& transform() const;
  // True between Destroy() and the end of the frame that carries it out.
  bool IsDestroyRequested() const { return destroyRequested_; }

  // The serialised fields (see fields.hpp); derived classes call their base first.
  virtual void VisitFields(FieldVisitor& /*v*/) {}

  // Called once, when the component joins its object, before any lifecycle handler and whether the
  // object is active or not: the first moment it is both complete (its concrete class known through
  // GetType) and a real part of a scene object, which an instance made only to read fields never is.
  virtual void OnAttached() {}

 private:
  friend class SceneObject;
  friend class Engine;
  friend class Behaviour;
  static inline int instances_ = 0;
  SceneObject* owner_ = nullptr;
  bool destroyRequested_ = false;
  bool isBehaviour_ = false;
};

}  // namespace engine

#pragma once
// A component with an enabled flag and the engine's lifecycle handlers.
//
// Order (see Engine): creating or activating a hierarchy runs, object by object in hierarchy order and
// component by component, OnCreate then OnEnable before the call returns; OnStart runs once, before the
// first OnUpdate; components of an inactive object are created at their first activation; destruction
// runs OnDisable (if enabled) then OnDestroy (if created). Exceptions thrown by a handler are logged.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_key.hpp"

namespace engine {

class Collider;
class Behaviour;
template <class T>
class Ref;

namespace detail {
// See engine.hpp.
void CollectHandlers(const SceneObject& o, Handler h, std::vector<Ref<Behaviour>>& out);
}  // namespace detail

class Behaviour : public Component {
  ENGINE_OBJECT(Behaviour, Component)

 public:
  Behaviour() { isBehaviour_ = true; }
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in its hierarchy, and created.
  bool isActiveAndEnabled() const { return enabledState_; }
  bool IsCreated() const { return created_; }
  bool IsStarted() const { return started_; }

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Event hooks, delivered by the physics and animation adapters.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnAnimatorIK(int /*layer*/) {}

 private:
  friend class SceneObject;
  friend class Engine;
  friend void detail::CollectHandlers(const SceneObject&, Handler, std::vector<Ref<Behaviour>>&);
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool destroyed_ = false;     // OnDestroy ran
  bool enabledState_ = false;  // OnEnable ran without a matching OnDisable
  // The type's implemented handlers, copied when the behaviour joins its object (every handler until
  // then), so that (de)activating reads no type information and calls only what the class overrides.
  std::uint32_t handlers_ = ~std::uint32_t{0};
  // Slots in the engine's per-handler lists, -1 when absent.
  int startSlot_ = -1;
  int updateSlot_ = -1;
  int fixedSlot_ = -1;
  int lateSlot_ = -1;

  // Enabling puts the behaviour in the engine's lists only while it waits to start or when it has a
  // per-frame handler; most pooled behaviours have neither, and skip the engine call.
  bool NeedsEngineLists() const {
    constexpr std::uint32_t kPerFrame = static_cast<std::uint32_t>(Handler::OnUpdate) |
                                        static_cast<std::uint32_t>(Handler::OnFixedUpdate) |
                                        static_cast<std::uint32_t>(Handler::OnLateUpdate);
    return !started_ || (handlers_ & kPerFrame) != 0;
  }
  bool InEngineLists() const { return startSlot_ >= 0 || updateSlot_ >= 0 || fixedSlot_ >= 0 || lateSlot_ >= 0; }
};

}  // namespace engine

#pragma once
// A screen element: the behaviour on the root of a UI template. The UI manager instantiates it once,
// registers it by its exact class and shows and hides it through the seven steps below, in this order:
//
//   show: activate, OnShowBegin, ShowAnimation, clear ShowAnimationDisposables, OnShowEnd
//   hide: clear ShowtimeDisposables and ButtonsBindingsDisposables, OnHideBegin, [HideAnimation],
//         clear HideAnimationDisposables, OnHideEnd, deactivate
//
// The virtual steps are the manager's to call; game code uses the request methods of windows and panels.
// Every standard button found (active) under the entity once the manager is known executes the manager's
// UiButtonClicked on each click, for as long as the entity exists.

#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/button.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace corvane {

class UIManager;

class UIEntity : public MBWithLog {
  ENGINE_OBJECT(UIEntity, MBWithLog)

 public:
  engine::SubscriptionBag& ShowtimeDisposables() { return showtimeDisposables_; }
  engine::SubscriptionBag& ButtonsBindingsDisposables() { return buttonsBindingsDisposables_; }
  engine::SubscriptionBag& ShowAnimationDisposables() { return showAnimationDisposables_; }
  engine::SubscriptionBag& HideAnimationDisposables() { return hideAnimationDisposables_; }

  virtual engine::Task<> OnCreation() { return engine::Task<>::Completed(); }
  virtual void OnShowBegin() {}
  virtual engine::Task<> ShowAnimation() { return engine::Task<>::Completed(); }
  virtual void OnShowEnd() {}
  virtual void OnHideBegin() {}
  virtual engine::Task<> HideAnimation() { return engine::Task<>::Completed(); }
  virtual void OnHideEnd() {}

  // The manager once resolved (null before, or when the lookup timed out).
  UIManager* uiManager() const { return _uiManager.Get(); }
  std::size_t boundButtonCount() const { return _buttons.size(); }

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  // Logs the refusal when the manager is not known; true when a request can go on.
  bool HasManager(const char* request) const;

 private:
  static engine::Task<> ResolveManagerAndBindButtons(engine::Ref<UIEntity> self);
  void BindButtons();

  engine::SubscriptionBag showtimeDisposables_;
  engine::SubscriptionBag buttonsBindingsDisposables_;
  engine::SubscriptionBag showAnimationDisposables_;
  engine::SubscriptionBag hideAnimationDisposables_;
  engine::Ref<UIManager> _uiManager;
  struct BoundButton {
    engine::Ref<engine::Button> button;
    engine::UiEvent<>::ListenerId listener;
  };
  std::vector<BoundButton> _buttons;
};

}  // namespace corvane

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

#include <cstdint>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/button.hpp"
#include "framework/core/ui/ui_show_state.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace corvane {

class UIManager;
class UIPanelSet;
class UIWindowStack;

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

  // Where the entity stands in the contract above; only the manager's window stack and panel set move it.
  const UIShowState& showState() const { return showState_; }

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
  friend class UIPanelSet;
  friend class UIWindowStack;

  // The contract's steps on either side of the animations, for windows and panels alike; the caller
  // activates the object and keeps its own books (stack, shown list) between them, in the contract's
  // order. The Begin steps return the generation that the matching End step is given after the
  // animation; an End step whose generation is no longer current does not end anything, and leaves the
  // animation bag to a show or hide of the same kind that has begun since.
  std::uint64_t BeginShow();
  bool EndShow(std::uint64_t generation);
  std::uint64_t BeginHide();
  bool EndHide(std::uint64_t generation);
  // Clears the bag of the animation begun as `generation`, which has finished; `running` names the
  // phase (showing or hiding) in which a newer animation of the same kind would own the bag.
  void ReleaseAnimationBag(std::uint64_t generation, engine::SubscriptionBag& bag, UIShowState::Phase running);

  static engine::Task<> ResolveManagerAndBindButtons(engine::Ref<UIEntity> self);
  void BindButtons();

  engine::SubscriptionBag showtimeDisposables_;
  engine::SubscriptionBag buttonsBindingsDisposables_;
  engine::SubscriptionBag showAnimationDisposables_;
  engine::SubscriptionBag hideAnimationDisposables_;
  UIShowState showState_;
  engine::Ref<UIManager> _uiManager;
  struct BoundButton {
    engine::Ref<engine::Button> button;
    engine::UiEvent<>::ListenerId listener;
  };
  std::vector<BoundButton> _buttons;
};

}  // namespace corvane

/*
 * Recording<Base> overrides the framework's show and hide hooks and turns each call into a
 * "name:step" line in one shared vector, so a test can compare the order of steps across several
 * entities as a single sequence. The classes without a body of their own bind that template to the
 * different window and panel bases under distinct types, which lets a test resolve each by its
 * type. The last two derive from UIPanel directly and vary creation alone, one failing and one
 * finishing late, and write nothing to the journal.
 */
#pragma once
// UI entities for the UI framework tests: each writes its show/hide steps (and the clearing of its
// bags) into a journal; a gate can hold its show or hide animation open.

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/async/delay.hpp"
#include "engine/async/task_completion_source.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/reactive/disposable.hpp"
#include "framework/core/ui/ui_panel.hpp"
#include "framework/core/ui/ui_window.hpp"

namespace uitest {

// Steps written by every test entity, in order.
inline std::vector<std::string>& Journal() {
  // A static inside an inline function is one object for the whole program, so entities and
  // fixture share it whichever source file they are compiled in. It also outlives a single test,
  // so lines left here would show up in the next one unless cleared.
  static std::vector<std::string> journal;
  return journal;
}

// Base is a template parameter, so its members have to be reached through this->; a bare
// gameObject() would not be looked up in Base.
template <class Base>
class Recording : public Base {
 public:
  // While set, the animation waits for the test to complete the source.
  std::optional<engine::TaskCompletionSource<>> showGate;
  std::optional<engine::TaskCompletionSource<>> hideGate;
  // Counted instead of journalled, so creation adds no line to the sequences the tests expect.
  int creations = 0;

  std::string Name() const { return this->gameObject().GetName(); }
  void Write(const std::string& step) const { Journal().push_back(Name() + ":" + step); }

  engine::Task<> OnCreation() override {
    ++creations;
    return engine::Task<>::Completed();
  }
  void OnShowBegin() override {
    Write(std::string("OnShowBegin active=") + (this->gameObject().activeInHierarchy() ? "1" : "0"));
    // The actions capture a copy of the name and not this, so they can still write their line if a
    // bag is cleared while the entity is being destroyed. Each show adds one action per bag, so a
    // bag left uncleared between two shows would later write its line twice.
    std::string n = Name();
    this->ShowtimeDisposables() += engine::Disposable::FromAction([n] { Journal().push_back(n + ":showtime cleared"); });
    this->ButtonsBindingsDisposables() +=
        engine::Disposable::FromAction([n] { Journal().push_back(n + ":buttons cleared"); });
    this->ShowAnimationDisposables() +=
        engine::Disposable::FromAction([n] { Journal().push_back(n + ":show animation cleared"); });
  }
  engine::Task<> ShowAnimation() override {
    Write("ShowAnimation");
    // The gate is looked at once, when the animation starts. Setting it after this call does not
    // hold the show already under way.
    if (showGate) return showGate->GetTask();
    return engine::Task<>::Completed();
  }
  void OnShowEnd() override { Write("OnShowEnd"); }
  void OnHideBegin() override {
    Write("OnHideBegin");
    std::string n = Name();
    this->HideAnimationDisposables() +=
        engine::Disposable::FromAction([n] { Journal().push_back(n + ":hide animation cleared"); });
  }
  engine::Task<> HideAnimation() override {
    Write("HideAnimation");
    if (hideGate) return hideGate->GetTask();
    return engine::Task<>::Completed();
  }
  void OnHideEnd() override {
    Write(std::string("OnHideEnd active=") + (this->gameObject().activeInHierarchy() ? "1" : "0"));
  }
};

class UIWTestMain final : public Recording<corvane::UIWindow> {
  ENGINE_OBJECT(UIWTestMain, corvane::UIWindow)
};
class UIWTestGameplay final : public Recording<corvane::UIWindow> {
  ENGINE_OBJECT(UIWTestGameplay, corvane::UIWindow)
};
class UIWTestResult final : public Recording<corvane::UIWindow> {
  ENGINE_OBJECT(UIWTestResult, corvane::UIWindow)
};
class UIPTestHud final : public Recording<corvane::UIWindowDependentPanel> {
  ENGINE_OBJECT(UIPTestHud, corvane::UIWindowDependentPanel)
};
class UIPTestCoins final : public Recording<corvane::UIWindowDependentPanel> {
  ENGINE_OBJECT(UIPTestCoins, corvane::UIWindowDependentPanel)
};
class UIPTestSettings final : public Recording<corvane::UISelfDependentPanel> {
  ENGINE_OBJECT(UIPTestSettings, corvane::UISelfDependentPanel)
};
class UIPTestPopup final : public Recording<corvane::UIPopUpPanel> {
  ENGINE_OBJECT(UIPTestPopup, corvane::UIPopUpPanel)
};
class UIPTestPlain final : public Recording<corvane::UIPanel> {
  ENGINE_OBJECT(UIPTestPlain, corvane::UIPanel)
};

// Its creation fails: it never registers.
class UIPTestFailing final : public corvane::UIPanel {
  ENGINE_OBJECT(UIPTestFailing, corvane::UIPanel)

 public:
  engine::Task<> OnCreation() override {
    // The failure travels inside the returned task; the call itself does not throw.
    return engine::Task<>::FromException(std::make_exception_ptr(std::runtime_error("no layout")));
  }
};

// Its creation takes a tenth of a second of game time.
class UIPTestSlow final : public corvane::UIPanel {
  ENGINE_OBJECT(UIPTestSlow, corvane::UIPanel)

 public:
  engine::Task<> OnCreation() override { return engine::Delay(0.1); }
};

}  // namespace uitest

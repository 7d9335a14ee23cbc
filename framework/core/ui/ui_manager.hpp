#pragma once
// The single owner of the UI, on the object that carries the main canvas. It builds the group hierarchy
// (back to front: DefaultParent, Windows, WindowDependentPanels, SelfDependentPanels, PopUpPanels,
// FadeImage), creates one instance of each configured template (the start-up batch at once, the rest one
// per update step) and owns the full-screen fade (ui_manager_fade.cpp). It registers itself in the
// manager container while enabled.
//
// Its parts, which it owns and forwards to: the entity registry (lookups by exact class), the panel set
// (the shown panels) and the window stack (open, hide, close), which changes panels through the set.
//
// Lines are written as "[UIManager]: ..."; information lines only while _logEnabled is on.

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/type_key.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_value.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/canvas_scaler.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/managers/manager.hpp"
#include "framework/core/ui/ui_config.hpp"
#include "framework/core/ui/ui_entity_registry.hpp"
#include "framework/core/ui/ui_manager_log.hpp"
#include "framework/core/ui/ui_panel.hpp"
#include "framework/core/ui/ui_panel_set.hpp"
#include "framework/core/ui/ui_window.hpp"
#include "framework/core/ui/ui_window_stack.hpp"

namespace corvane {

class UIManager : public Manager<> {
  ENGINE_OBJECT(UIManager, corvane::Manager<>)

 public:
  static constexpr float DEFAULT_TIMEOUT = UIEntityRegistry::DEFAULT_TIMEOUT;
  static constexpr int UI_LAYER = 5;

  engine::CommandStream<> UiButtonClicked;

  // Settings, read when the object is created.
  engine::AssetRef<UIConfig> _uiConfig;
  bool _startFaded = true;
  engine::Color _startFadeColor{0.f, 0.f, 0.f, 1.f};
  bool _logEnabled = false;

  const std::vector<engine::Ref<UIPanel>>& ShowedPanels() const { return panels_.Shown(); }
  const engine::ReadOnlyObservableValue<engine::Ref<UIWindow>>& CurrentWindow() const { return windows_.Current(); }
  engine::Canvas* MainCanvas() const { return _mainCanvas.Get(); }
  engine::CanvasScaler* MainCanvasScaler() const { return _mainCanvasScaler.Get(); }
  // The window stack, bottom first.
  const std::vector<engine::Ref<UIWindow>>& WindowsStack() const { return windows_.Entries(); }
  engine::CanvasGroup* FadeCanvasGroup() const { return _fadeCG.Get(); }
  engine::Image* FadeImage() const { return _fadeImage.Get(); }

  // Lookups by exact class; never wait, never log.
  UIEntity* ResolveUIEntity(const engine::TypeKey& entityType) const { return entities_.Resolve(entityType); }
  template <class T>
  T* ResolveUIEntity() const {
    return dynamic_cast<T*>(ResolveUIEntity(engine::TypeKeyOf<T>()));
  }
  // Waits for the registration (real time); null with an error line after the time-out.
  engine::Task<UIEntity*> ResolveUIEntityAsync(const engine::TypeKey& entityType, float timeOut = DEFAULT_TIMEOUT) {
    return entities_.ResolveAsync(entityType, timeOut);
  }
  template <class T>
  engine::Task<T*> ResolveUIEntityAsync(float timeOut = DEFAULT_TIMEOUT) {
    UIEntity* found = co_await ResolveUIEntityAsync(engine::TypeKeyOf<T>(), timeOut);
    co_return dynamic_cast<T*>(found);
  }

  template <class T>
  engine::Task<> OpenWindow(bool withPreviousWindowCloseAnimation = true) {
    return OpenWindow(engine::TypeKeyOf<T>(), withPreviousWindowCloseAnimation);
  }
  engine::Task<> OpenWindow(const engine::TypeKey& windowType, bool withPreviousWindowCloseAnimation = true) {
    return windows_.Open(windowType, withPreviousWindowCloseAnimation);
  }
  engine::Task<> OpenWindow(UIWindow& window, bool withPreviousWindowCloseAnimation = true) {
    return windows_.Open(window, withPreviousWindowCloseAnimation);
  }
  engine::Task<> CloseWindow(UIWindow& window, bool withAnimation = true) { return windows_.Close(window, withAnimation); }
  engine::Task<> CloseCurrentWindow(bool withAnimation) { return windows_.CloseCurrent(withAnimation); }
  engine::Task<> HideWindow(UIWindow& window, bool withAnimation) { return windows_.Hide(window, withAnimation); }

  template <class T>
  engine::Task<> DisplayPanel() {
    return DisplayPanel(engine::TypeKeyOf<T>());
  }
  engine::Task<> DisplayPanel(const engine::TypeKey& panelType) { return panels_.Display(panelType); }
  engine::Task<> DisplayPanel(UIPanel& panel) { return panels_.Display(panel); }
  engine::Task<> HidePanel(UIPanel& panel, bool withAnimation = true) { return panels_.Hide(panel, withAnimation); }
  void HideAllPanels() { panels_.HideAll(); }
  void HideAllWindowDependentPanels() { panels_.HideWindowDependent(); }
  void HideAllUI();

  // The fade layer: colour (alpha ignored) and opacity; see ui_manager_fade.cpp.
  void SetFadeColor(const engine::Color& newColor);
  engine::Task<> Fade(float duration) { return FadeTo(1.f, duration); }
  engine::Task<> FadeOut(float duration) { return FadeTo(0.f, duration); }
  engine::Task<> FadeTo(float targetAlpha, float duration);

  static bool IsSameOrSubclass(const engine::TypeKey& potentialDescendant, const engine::TypeKey& potentialBase) {
    return potentialDescendant.IsA(potentialBase);
  }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  struct HierarchyGroup {
    std::unique_ptr<engine::SceneObject> object;
    const engine::TypeKey* entityBase;
  };
  virtual std::vector<HierarchyGroup> GetHierarchyStructure();

 private:
  void Initialize();
  void CreateHierarchy();
  void CreateFadeLayer();
  engine::Task<> CreateEntities();
  void CreateEntity(const UIEntityData& data);
  engine::SceneObject& AddAsElementsParent(std::unique_ptr<engine::SceneObject> go);
  void FadeLerp(float to, float duration, std::function<void()> onFinished);

  void Log(std::string_view message) const;
  void LogWarning(std::string_view message) const;
  void LogError(std::string_view message) const;

  bool destroyed_ = false;
  UIManagerLog log_{_logEnabled};
  UIEntityRegistry entities_{*this, log_};
  UIPanelSet panels_{*this, entities_};
  UIWindowStack windows_{*this, entities_, panels_, log_};
  std::vector<std::pair<const engine::TypeKey*, engine::Ref<engine::Transform>>> _showHierarchy;
  engine::Ref<engine::Transform> _defaultEntitiesParent;
  engine::Ref<engine::Canvas> _mainCanvas;
  engine::Ref<engine::CanvasScaler> _mainCanvasScaler;
  engine::Ref<engine::CanvasGroup> _fadeCG;
  engine::Ref<engine::Image> _fadeImage;
  engine::SubscriptionBag _fadeDisposable;
  engine::SubscriptionBag _lifetimeDisposables;
};

}  // namespace corvane

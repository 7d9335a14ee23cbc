#include "framework/core/ui/ui_manager.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/async/delay.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/managers/managers_container.hpp"

namespace corvane {

namespace {

std::string ClassName(const engine::TypeKey& type) { return std::string(type.Name()); }

std::unique_ptr<engine::SceneObject> NewGroup(std::string name) {
  return std::make_unique<engine::SceneObject>(std::move(name), std::make_unique<engine::RectTransform>());
}

}  // namespace

void UIManager::Log(std::string_view message) const { log_.Info(message); }
void UIManager::LogWarning(std::string_view message) const { log_.Warning(message); }
void UIManager::LogError(std::string_view message) const { log_.Error(message); }

void UIManager::VisitFields(engine::FieldVisitor& v) {
  Manager<>::VisitFields(v);
  v.Field("_uiConfig", _uiConfig);
  v.Field("_startFaded", _startFaded);
  v.Field("_startFadeColor", _startFadeColor);
  v.Field("_logEnabled", _logEnabled);
}

void UIManager::OnCreate() {
  Initialize();
  if (destroyed_) return;
  CreateEntities().Forget();
}

void UIManager::OnEnable() {
  if (destroyed_) return;
  if (ManagersContainer* container = ManagersContainer::Instance()) container->RegisterManager<UIManager>(this);
}

void UIManager::OnDisable() {
  if (!destroyed_)
    if (ManagersContainer* container = ManagersContainer::Instance()) container->UnregisterManager<UIManager>(this);
  _lifetimeDisposables.Clear();
}

void UIManager::Initialize() {
  if (!_uiConfig) {
    LogError("UIConfig should be stated!");
    LogError("Self destructed.");
    destroyed_ = true;
    engine::Engine::Destroy(*this);
    return;
  }
  _mainCanvas = engine::Ref<engine::Canvas>(gameObject().GetComponent<engine::Canvas>());
  _mainCanvasScaler = engine::Ref<engine::CanvasScaler>(gameObject().GetComponent<engine::CanvasScaler>());
  CreateHierarchy();
  _windowsStack.clear();
  if (_startFaded)
    Fade(0.f).Forget();
  else
    FadeOut(0.f).Forget();
}

std::vector<UIManager::HierarchyGroup> UIManager::GetHierarchyStructure() {
  std::vector<HierarchyGroup> groups;
  groups.push_back({NewGroup("Windows"), &engine::TypeKeyOf<UIWindow>()});
  groups.push_back({NewGroup("WindowDependentPanels"), &engine::TypeKeyOf<UIWindowDependentPanel>()});
  groups.push_back({NewGroup("SelfDependentPanels"), &engine::TypeKeyOf<UISelfDependentPanel>()});
  groups.push_back({NewGroup("PopUpPanels"), &engine::TypeKeyOf<UIPopUpPanel>()});
  return groups;
}

engine::SceneObject& UIManager::AddAsElementsParent(std::unique_ptr<engine::SceneObject> go) {
  go->SetLayer(UI_LAYER);
  // A group made by an overriding GetHierarchyStructure may come with a plain transform.
  engine::RectTransform& rect = engine::EnsureRectTransform(*go);
  engine::SceneObject& added = gameObject().AddChild(std::move(go));
  rect.SetLayout(engine::Vec2(0.f), engine::Vec2(1.f), engine::Vec2(0.5f), engine::Vec2(0.f), engine::Vec2(0.f));
  rect.SetLocalPosition(engine::Vec3(0.f));
  rect.SetLocalScale(engine::Vec3(1.f));
  return added;
}

void UIManager::CreateHierarchy() {
  engine::SceneObject& defaults = AddAsElementsParent(NewGroup("DefaultParent"));
  _defaultEntitiesParent = engine::Ref<engine::Transform>(&defaults.transform());
  for (HierarchyGroup& group : GetHierarchyStructure()) {
    engine::SceneObject& added = AddAsElementsParent(std::move(group.object));
    _showHierarchy.emplace_back(group.entityBase, engine::Ref<engine::Transform>(&added.transform()));
  }
  CreateFadeLayer();
}

engine::Task<> UIManager::CreateEntities() {
  engine::Ref<UIManager> self(this);
  std::vector<UIEntityData> entries;
  for (const UIEntityData& e : _uiConfig->UIEntities)
    if (e.Prefab) entries.push_back(e);
  bool firstBatch = false;
  for (const UIEntityData& e : entries) {
    if (!e.LoadAtStartUp) continue;
    CreateEntity(e);
    firstBatch = true;
  }
  if (firstBatch) co_await engine::Yield(engine::FrameStage::Update);
  for (const UIEntityData& e : entries) {
    if (e.LoadAtStartUp) continue;
    if (!self) co_return;
    CreateEntity(e);
    co_await engine::Yield(engine::FrameStage::Update);
  }
}

void UIManager::CreateEntity(const UIEntityData& data) {
  engine::Transform* parent = _defaultEntitiesParent.Get();
  engine::SceneObject& instance =
      engine::Instantiate(*data.Prefab, engine::Vec3(0.f), engine::math::Identity(), parent);
  Log(data.Prefab->root().name + " => instantiated at " + UIManagerLog::Stamp());
  auto* entity = instance.GetComponentDerived<UIEntity>();
  if (!entity) {
    // Loading the configuration empties such entries; a template changed behind its back still ends here.
    LogError("Couldn't create ui entity from " + data.Prefab->root().name + " -> its root carries no UIEntity.");
    engine::Engine::Destroy(instance);
    return;
  }
  const engine::TypeKey& type = entity->GetType();
  for (const auto& [base, group] : _showHierarchy) {
    if (!IsSameOrSubclass(type, *base) || !group) continue;
    instance.transform().SetParent(group.Get(), true);
    break;
  }
  // Registered from here, not through a subscription: one made at creation would not outlive a disable.
  entities_.Add(type, engine::Ref<UIEntity>(entity)).Forget();
}

engine::Task<> UIManager::OpenWindow(const engine::TypeKey& windowType, bool withPrev) {
  UIEntity* entity = ResolveUIEntity(windowType);
  if (!entity) entity = co_await ResolveUIEntityAsync(windowType, DEFAULT_TIMEOUT);
  if (auto* window = dynamic_cast<UIWindow*>(entity)) co_await OpenWindow(*window, withPrev);
}

engine::Task<> UIManager::OpenWindow(UIWindow& window, bool withPrev) {
  // Animations may outlive the objects: every step after a wait checks that they still exist.
  engine::Ref<UIManager> self(this);
  engine::Ref<UIWindow> ref(&window);
  if (UIWindow* current = _currentWindow.Value().Get()) co_await HideWindow(*current, withPrev);
  if (!self || !ref) co_return;
  co_await ShowWindow(window, true);
}

engine::Task<> UIManager::ShowWindow(UIWindow& window, bool push) {
  engine::Ref<UIManager> self(this);
  engine::Ref<UIWindow> ref(&window);
  const auto& accompanying = window.AccompanyingPanels();
  panels_.HideWindowDependent(accompanying);
  window.gameObject().SetActive(true);
  if (push) _windowsStack.push_back(ref);
  window.OnShowBegin();
  _currentWindow = ref;
  ++_windowShows;
  for (const engine::TypeKey* type : std::vector<const engine::TypeKey*>(accompanying))
    panels_.Display(*type).Forget();
  co_await window.ShowAnimation();
  if (!self || !ref) co_return;
  window.ShowAnimationDisposables().Clear();
  // Hidden while the animation ran: its show has no end.
  if (_currentWindow.Value().Get() == &window) window.OnShowEnd();
}

engine::Task<> UIManager::HideWindow(UIWindow& window, bool withAnimation) {
  if (_windowsStack.empty() || _windowsStack.back().Get() != &window) {
    LogWarning("Couldn't hide " + ClassName(window.GetType()) + " window. It is not opened.");
    co_return;
  }
  engine::Ref<UIManager> self(this);
  engine::Ref<UIWindow> ref(&window);
  window.ShowtimeDisposables().Clear();
  window.ButtonsBindingsDisposables().Clear();
  window.OnHideBegin();
  const std::uint64_t showsBefore = _windowShows;
  if (withAnimation) co_await window.HideAnimation();
  if (!self || !ref) co_return;
  window.HideAnimationDisposables().Clear();
  // Opened again while the animation ran: it stays on screen.
  if (_windowShows != showsBefore && _currentWindow.Value().Get() == &window) co_return;
  window.OnHideEnd();
  window.gameObject().SetActive(false);
  // Another window may have been opened over it while it hid; that one stays current.
  if (_currentWindow.Value().Get() == &window) _currentWindow = engine::Ref<UIWindow>();
}

engine::Task<> UIManager::CloseWindow(UIWindow& window, bool withAnimation) {
  if (_windowsStack.empty() || _windowsStack.back().Get() != &window) {
    LogWarning("Couldn't close " + ClassName(window.GetType()) + " window. It is not opened.");
    co_return;
  }
  engine::Ref<UIManager> self(this);
  const std::size_t entry = _windowsStack.size() - 1;
  co_await HideWindow(window, withAnimation);
  if (!self) co_return;
  if (_windowsStack.empty() || _windowsStack.back().Get() != &window) {
    // A window opened over it while it hid is the one shown now: only this window's own entry goes.
    if (entry < _windowsStack.size() && _windowsStack[entry].Get() == &window)
      _windowsStack.erase(_windowsStack.begin() + static_cast<std::ptrdiff_t>(entry));
    co_return;
  }
  _windowsStack.pop_back();
  if (!_windowsStack.empty()) {
    // Opened again while it hid, it is already the one shown: its reopening pushed it once more.
    UIWindow* top = _windowsStack.back().Get();
    if (top && top != _currentWindow.Value().Get()) ShowWindow(*top, false).Forget();
  } else {
    panels_.HideWindowDependent();
  }
}

engine::Task<> UIManager::CloseCurrentWindow(bool withAnimation) {
  if (_windowsStack.empty()) {
    LogWarning("Nothing to close. There is no open window.");
    co_return;
  }
  if (UIWindow* top = _windowsStack.back().Get()) co_await CloseWindow(*top, withAnimation);
}

void UIManager::HideAllUI() {
  CloseCurrentWindow(false).Forget();
  panels_.HideAll();
}

}  // namespace corvane

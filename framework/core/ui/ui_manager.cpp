/*
 * Brings the UI up when its object is created: group objects first, then the starting fade, then
 * the entities from the configured templates. CreateEntities spreads the instances over update
 * steps, and CreateEntity moves each under its group and hands it to the registry. CreateEntity
 * looks the group up in _showHierarchy, so CreateHierarchy has to run before it. A manager without
 * a configuration requests its own destruction, and destroyed_ then keeps the later callbacks from
 * acting for it.
 */
#include "framework/core/ui/ui_manager.hpp"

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
  // CreateEntities reads through _uiConfig without a check, so it must not start after Initialize
  // has given up on a missing configuration.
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
  // Has to come before the fade below: FadeTo returns without effect while the fade group and
  // image do not exist.
  CreateHierarchy();
  // With a duration of 0, FadeTo sets the alpha directly and starts no interpolation: 1 covers the
  // screen, 0 leaves it clear.
  if (_startFaded)
    Fade(0.f).Forget();
  else
    FadeOut(0.f).Forget();
}

// The order matters twice: groups are added as children in this order, and CreateEntity takes the
// first group whose base fits the entity. An override that put UIPanel ahead of UIPopUpPanel would
// therefore draw in the pop-ups as well.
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
  // Only the ownership moves; the object stays in place, so the rect reference taken above is
  // still used after this line.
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
  // Added after the groups, so that the fade image lies over them.
  CreateFadeLayer();
}

engine::Task<> UIManager::CreateEntities() {
  engine::Ref<UIManager> self(this);
  // Entries are copied so that the loops do not depend on the configuration across waits. Those
  // without a template are dropped here, because CreateEntity dereferences Prefab unchecked.
  std::vector<UIEntityData> entries;
  for (const UIEntityData& e : _uiConfig->UIEntities)
    if (e.Prefab) entries.push_back(e);
  bool firstBatch = false;
  for (const UIEntityData& e : entries) {
    if (!e.LoadAtStartUp) continue;
    CreateEntity(e);
    firstBatch = true;
  }
  // With three start-up entries and two others, the three are created in one go, then one follows
  // after this wait and the last after another. Without start-up entries the first of the rest is
  // created at once.
  if (firstBatch) co_await engine::Yield(engine::FrameStage::Update);
  for (const UIEntityData& e : entries) {
    if (e.LoadAtStartUp) continue;
    // Checked before each creation, which covers the wait above as well as the one at the end of
    // the previous turn; the manager may have been destroyed during either.
    if (!self) co_return;
    CreateEntity(e);
    co_await engine::Yield(engine::FrameStage::Update);
  }
}

void UIManager::CreateEntity(const UIEntityData& data) {
  // The instance starts under the default parent and simply stays there when no group below
  // accepts its class.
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
    // A group whose transform no longer exists is passed over, and the search goes on with the
    // next one.
    if (!IsSameOrSubclass(type, *base) || !group) continue;
    instance.transform().SetParent(group.Get(), true);
    break;
  }
  // Registered from here, not through a subscription: one made at creation would not outlive a disable.
  entities_.Add(type, engine::Ref<UIEntity>(entity)).Forget();
}

void UIManager::HideAllUI() {
  windows_.CloseCurrent(false).Forget();
  panels_.HideAll();
}

}  // namespace corvane

#pragma once
// A node of the scene graph: name, tag, layer, active flag, one transform, an ordered list of components
// and owned children. Roots are owned by their scene.
//
// Lifecycle runs only for objects that are in a scene ("live"): a hierarchy built detached (by the
// content loader) runs OnCreate/OnEnable when it is adopted by a scene, in hierarchy order.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"

namespace engine {

class Scene;

class SceneObject final : public Object {
  ENGINE_OBJECT(SceneObject, Object)

 public:
  // A detached object (not in any scene): no lifecycle runs until a scene adopts it.
  explicit SceneObject(std::string name = "GameObject", std::unique_ptr<Transform> transform = nullptr);
  ~SceneObject() override;

  Transform& transform() const { return *transform_; }
  template <class T>
  T* transformAs() const {
    return dynamic_cast<T*>(transform_);
  }
  // Replaces the transform (a RectTransform for UI), keeping the local placement. Null is a
  // std::invalid_argument("transform: ...").
  Transform& ReplaceTransform(std::unique_ptr<Transform> transform);

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  void SetLayerRecursively(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Scene* scene() const { return scene_; }
  bool IsLive() const { return scene_ != nullptr; }
  // True between Destroy() and the end of the frame that carries it out, or while being destroyed.
  bool IsDestroyRequested() const { return destroyRequested_ || destroying_; }

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  // The names from the root down, '/'-separated ("Level/Rope/Tip"): how error lines name an object.
  std::string HierarchyPath() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  SceneObject& GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  // Refused with an error line, nothing changed, when `parent` is this object or one of its descendants,
  // or when this is a detached root (nothing owns it to hand it over: use AddChild or Scene::Adopt).
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  // Takes ownership of a detached hierarchy as the last child; runs its lifecycle if this is live.
  // Throws std::invalid_argument("child: ...") for null; for an object that a parent or a scene owns
  // already (the handle lets go of it, its owner keeps it); and for the root this object hangs under
  // (the caller's handle keeps it: a refused child is moved from only when it is taken).
  SceneObject& AddChild(std::unique_ptr<SceneObject>&& child, bool worldPositionStays = false);
  SceneObject& CreateChild(std::string name);
  // Moves on whenever any object's component or child list changes (re-parenting included): adapters
  // that cache something derived from the hierarchy look again only when it differs.
  static std::uint64_t structureVersion() { return structureVersion_; }
  // Scene objects in existence, live or detached (templates' hierarchies, pooled ones): what a long run
  // checks for leaks.
  static int instanceCount() { return instances_; }

  // Components.
  template <class T, class... Args>
  T& AddComponent(Args&&... args);
  // Null, or a transform (an object has exactly one: ReplaceTransform), is a std::invalid_argument.
  Component& AddComponent(std::unique_ptr<Component> component);
  int componentCount() const { return static_cast<int>(components_.size()); }
  Component& GetComponentAt(int index) const { return *components_[static_cast<std::size_t>(index)]; }

  // By exact concrete type (T must declare ENGINE_OBJECT itself).
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  Component* GetComponent(const TypeKey& exact) const;
  // Self first, then ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  // Self first, then descendants depth-first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // By base class (IsA), for adapters that look for "any collider".
  template <class T>
  T* GetComponentDerived() const;
  template <class T>
  std::vector<T*> GetComponentsDerivedInChildren(bool includeInactive = false) const;

  // Visits this object and every descendant, depth-first, in sibling order.
  template <class F>
  void ForEachInHierarchy(F&& f);

 private:
  friend class Scene;
  friend class Engine;
  friend class Transform;
  friend class Behaviour;
  friend void detail::CollectHandlers(const SceneObject&, Handler, std::vector<Ref<Behaviour>>&);

  // Bumped whenever any object's component or child list changes, so that walks over raw pointers can
  // tell a handler changed the hierarchy under them.
  static void StructureChanged() { ++structureVersion_; }
  static inline std::uint64_t structureVersion_ = 0;
  static inline int instances_ = 0;
  void SetSceneRecursive(Scene* scene);
  // Recomputes activeInHierarchy for this subtree and runs the enable/disable transitions.
  void RefreshActivation();
  void SyncLifecycle(Behaviour& b);
  void RunDestroyCallbacks();
  std::size_t behaviourCount() const { return firstBehaviour_ ? 1 + moreBehaviours_.size() : 0; }
  Behaviour* BehaviourAt(std::size_t i) const { return i == 0 ? firstBehaviour_ : moreBehaviours_[i - 1]; }
  void AddBehaviour(Behaviour& b);
  void RemoveBehaviour(const Behaviour& b);
  std::unique_ptr<SceneObject> Detach();

  // What (de)activating a hierarchy reads of every object comes first, together.
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool destroying_ = false;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  // The behaviours among the components, in the same order: (de)activating a hierarchy visits only
  // them, so plain components (every transform) are not touched. The first is held here, since most
  // objects have one or none: the walk reaches it without another allocation's cache line.
  Behaviour* firstBehaviour_ = nullptr;
  // Before the other behaviours: a leaf without behaviours is done after reading this far, which then
  // spans one or two cache lines instead of two or three.
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<Behaviour*> moreBehaviours_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
  static_assert(!std::is_base_of_v<Transform, T>, "use ReplaceTransform for transforms");
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *owned;
  AddComponent(std::unique_ptr<Component>(std::move(owned)));
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  static_assert(std::is_same_v<typename T::EngineSelf, T>,
                "exact-type lookup needs ENGINE_OBJECT(T, Base) in T itself");
  const TypeKey& key = TypeKeyOf<T>();
  for (const auto& c : components_)
    if (&c->GetType() == &key) return static_cast<T*>(c.get());
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> out;
  const TypeKey& key = TypeKeyOf<T>();
  for (const auto& c : components_)
    if (&c->GetType() == &key) out.push_back(static_cast<T*>(c.get()));
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!includeInactive && !o->activeInHierarchy_) continue;
    if (T* c = o->GetComponent<T>()) return c;
  }
  return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* c = GetComponent<T>()) return c;
  for (const auto& child : children_)
    if (T* c = child->GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  const_cast<SceneObject*>(this)->ForEachInHierarchy([&](SceneObject& o) {
    if (!includeInactive && !o.activeInHierarchy_) return;
    for (T* c : o.GetComponents<T>()) out.push_back(c);
  });
  return out;
}

template <class T>
T* SceneObject::GetComponentDerived() const {
  for (const auto& c : components_)
    if (c->GetType().IsA(TypeKeyOf<T>())) return static_cast<T*>(c.get());
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsDerivedInChildren(bool includeInactive) const {
  std::vector<T*> out;
  const_cast<SceneObject*>(this)->ForEachInHierarchy([&](SceneObject& o) {
    if (!includeInactive && !o.activeInHierarchy_) return;
    for (const auto& c : o.components_)
      if (c->GetType().IsA(TypeKeyOf<T>())) out.push_back(static_cast<T*>(c.get()));
  });
  return out;
}

template <class F>
void SceneObject::ForEachInHierarchy(F&& f) {
  f(*this);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInHierarchy(f);
}

}  // namespace engine

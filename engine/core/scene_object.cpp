#include "engine/core/scene_object.hpp"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

SceneObject::SceneObject(std::string name, std::unique_ptr<Transform> transform) {
  ++instances_;
  SetName(std::move(name));
  if (!transform) transform = std::make_unique<Transform>();
  transform_ = transform.get();
  transform->owner_ = this;
  components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
  --instances_;
  StructureChanged();
  // Children first, then components in reverse order of addition.
  children_.clear();
  firstBehaviour_ = nullptr;
  moreBehaviours_.clear();
  while (!components_.empty()) components_.pop_back();
}

Transform& SceneObject::ReplaceTransform(std::unique_ptr<Transform> transform) {
  if (!transform) {
    assert(false && "ReplaceTransform needs a transform: pass a Transform or a RectTransform");
    throw std::invalid_argument("transform: ReplaceTransform of '" + HierarchyPath() + "' needs a transform, got null");
  }
  transform->localPosition_ = transform_->localPosition_;
  transform->localRotation_ = transform_->localRotation_;
  transform->localScale_ = transform_->localScale_;
  // The new transform takes over the old one's cache state and version: invalidating it then walks a
  // subtree that was up to date (a fresh transform counts as stale and would stop there), and every
  // version moves past what readers took from the old one.
  transform->world_ = transform_->world_;
  transform->dirty_ = transform_->dirty_;
  transform->untaken_ = transform_->untaken_;
  transform->version_ = transform_->version_;
  transform->owner_ = this;
  transform_ = transform.get();
  components_[0] = std::move(transform);
  StructureChanged();
  transform_->Invalidate();
  return *transform_;
}

void SceneObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void SceneObject::SetLayerRecursively(int layer) {
  ForEachInHierarchy([&](SceneObject& o) { o.SetLayer(layer); });
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActivation();
}

SceneObject& SceneObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) throw std::out_of_range("SceneObject::GetChild: index");
  return *children_[static_cast<std::size_t>(index)];
}

std::string SceneObject::HierarchyPath() const {
  std::string path = GetName();
  for (const SceneObject* p = parent_; p; p = p->parent_) path = p->GetName() + "/" + path;
  return path;
}

int SceneObject::GetSiblingIndex() const {
  const auto& siblings = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  if (!parent_ && !scene_) return 0;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  if (!parent_ && !scene_) return;
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  int from = GetSiblingIndex();
  int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (from == to) return;
  StructureChanged();
  auto owned = std::move(siblings[static_cast<std::size_t>(from)]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(owned));
}

std::unique_ptr<SceneObject> SceneObject::Detach() {
  auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
  // From the back: what leaves a list is most often what joined it last (pooled instances go back and
  // forth between the scene's roots and the pool), so the search and the erase stop near the end.
  auto rit = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto& p) { return p.get() == this; });
  // Every attached object is in its owner's list: a miss means the hierarchy itself is broken.
  assert(rit != siblings.rend() && "Detach: the object is missing from its owner's list");
  auto it = std::next(rit).base();
  StructureChanged();
  auto owned = std::move(*it);
  siblings.erase(it);
  parent_ = nullptr;
  return owned;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  ForEachInHierarchy([&](SceneObject& o) { o.scene_ = scene; });
}

namespace {
// True when `o` and each of its ancestors sit at the origin unturned and unscaled (or there is none):
// then a placement under `o` is the world placement, exactly.
bool IsUnplacedChain(const SceneObject* o) {
  for (; o; o = o->parent()) {
    const Transform& t = o->transform();
    if (t.localPosition() != Vec3(0.f) || t.localRotation() != Quat(1.f, 0.f, 0.f, 0.f) || t.localScale() != Vec3(1.f))
      return false;
  }
  return true;
}
}  // namespace

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Refused in every build: moving an object below itself would cut its subtree off into an ownership
  // cycle that every later walk of it follows for good.
  for (SceneObject* p = parent; p; p = p->parent_) {
    if (p != this) continue;
    assert(false && "SetParent onto the object itself or one of its descendants: re-parent the descendant first");
    Log::Error("SetParent refused: '" + HierarchyPath() + "' cannot be parented to '" + parent->HierarchyPath() + "', " +
                   (parent == this ? "itself" : "one of its own descendants"),
               this);
    return;
  }
  if (!parent_ && !scene_) {
    // A detached root has no owner to take it from: only a scene or a parent can own objects.
    assert(false && "SetParent on a detached root: use AddChild or Scene::Adopt");
    Log::Error("SetParent refused: '" + HierarchyPath() + "' is a detached root (in no scene, owned by whoever built "
                   "it): hand it over with AddChild or Scene::Adopt",
               this);
    return;
  }
  // Read only when kept: a pool hands instances out with a placement of their own. Under an unplaced
  // chain (the scene's top, a pool object at the origin) world and local placement are the same
  // numbers, so a pool's despawn to its own object computes nothing.
  const bool fromUnplaced = worldPositionStays && IsUnplacedChain(parent_);
  const bool toUnplaced = worldPositionStays && IsUnplacedChain(parent);
  Vec3 worldPos(0.f), worldScale(1.f);
  Quat worldRot(1.f, 0.f, 0.f, 0.f);
  if (worldPositionStays && !(fromUnplaced && toUnplaced)) {
    worldPos = fromUnplaced ? transform_->localPosition_ : transform_->position();
    worldRot = fromUnplaced ? transform_->localRotation_ : transform_->rotation();
    worldScale = fromUnplaced ? transform_->localScale_ : transform_->lossyScale();
  } else {
    worldPositionStays = false;  // the local placement is the world placement already
  }

  Scene* target = parent ? parent->scene_ : scene_;
  const bool wasActive = activeInHierarchy_;
  const Scene* wasScene = scene_;
  std::unique_ptr<SceneObject> owned = Detach();
  StructureChanged();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(std::move(owned));
  } else if (target) {
    target->roots_.push_back(std::move(owned));
  }
  if (target != scene_) SetSceneRecursive(target);

  if (worldPositionStays && toUnplaced) {
    transform_->localPosition_ = worldPos;
    transform_->localRotation_ = worldRot;
    transform_->localScale_ = worldScale;
  } else if (worldPositionStays) {
    Transform* pt = parent ? &parent->transform() : nullptr;
    transform_->localPosition_ = pt ? pt->InverseTransformPoint(worldPos) : worldPos;
    transform_->localRotation_ = pt ? glm::inverse(pt->rotation()) * worldRot : worldRot;
    Vec3 ps = pt ? pt->lossyScale() : Vec3(1.f);
    transform_->localScale_ = Vec3(ps.x != 0.f ? worldScale.x / ps.x : 0.f, ps.y != 0.f ? worldScale.y / ps.y : 0.f,
                                   ps.z != 0.f ? worldScale.z / ps.z : 0.f);
  }
  transform_->Invalidate();
  // Same scene and same activity: nothing below changes state, so skip the walk (pools re-parent whole
  // hierarchies on every spawn and despawn).
  const bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (scene_ != wasScene || nowActive != wasActive) RefreshActivation();
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject>&& child, bool worldPositionStays) {
  if (!child) {
    assert(false && "AddChild needs an object: pass a detached root");
    throw std::invalid_argument("child: AddChild to '" + HierarchyPath() + "' needs an object, got null");
  }
  if (child->parent_ || child->scene_) {
    assert(false && "AddChild takes a detached root: re-parent an attached object with SetParent");
    const std::string why = "child: AddChild to '" + HierarchyPath() + "' takes a detached root, but '" +
                            child->HierarchyPath() + "' is owned by its " + (child->parent_ ? "parent" : "scene") +
                            " already: re-parent it with SetParent";
    // Its parent or scene owns it: the refused handle lets go of it without destroying it.
    (void)child.release();
    throw std::invalid_argument(why);
  }
  for (const SceneObject* p = this; p; p = p->parent_) {
    if (p != child.get()) continue;
    assert(false && "AddChild of an object's own root: the hierarchy would own itself");
    // Not taken: the caller's handle still owns it (and this object with it).
    throw std::invalid_argument("child: AddChild to '" + HierarchyPath() + "' of '" + child->HierarchyPath() +
                                "', which holds it: the hierarchy would own itself");
  }
  SceneObject& ref = *child;
  Vec3 worldPos = child->transform_->localPosition_;
  Quat worldRot = child->transform_->localRotation_;
  child->parent_ = this;
  StructureChanged();
  children_.push_back(std::move(child));
  if (worldPositionStays) {
    ref.transform_->localPosition_ = transform_->InverseTransformPoint(worldPos);
    ref.transform_->localRotation_ = glm::inverse(transform_->rotation()) * worldRot;
  }
  ref.transform_->Invalidate();
  if (scene_) ref.SetSceneRecursive(scene_);
  ref.RefreshActivation();
  return ref;
}

SceneObject& SceneObject::CreateChild(std::string name) {
  return AddChild(std::make_unique<SceneObject>(std::move(name)));
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  if (!component) {
    assert(false && "AddComponent needs a component");
    throw std::invalid_argument("component: AddComponent to '" + HierarchyPath() + "' needs a component, got null");
  }
  if (dynamic_cast<Transform*>(component.get())) {
    assert(false && "AddComponent of a transform: an object has exactly one, use ReplaceTransform");
    throw std::invalid_argument("component: '" + HierarchyPath() +
                                "' has its transform already: replace it with ReplaceTransform");
  }
  Component& ref = *component;
  component->owner_ = this;
  StructureChanged();
  components_.push_back(std::move(component));
  ref.OnAttached();
  if (ref.isBehaviour_) {
    auto& b = static_cast<Behaviour&>(ref);
    b.handlers_ = b.GetType().ImplementedHandlers();
    AddBehaviour(b);
    SyncLifecycle(b);
  }
  return ref;
}

void SceneObject::AddBehaviour(Behaviour& b) {
  if (!firstBehaviour_) {
    firstBehaviour_ = &b;
  } else {
    moreBehaviours_.push_back(&b);
  }
}

void SceneObject::RemoveBehaviour(const Behaviour& b) {
  if (firstBehaviour_ == &b) {
    if (moreBehaviours_.empty()) {
      firstBehaviour_ = nullptr;
    } else {
      firstBehaviour_ = moreBehaviours_.front();
      moreBehaviours_.erase(moreBehaviours_.begin());
    }
    return;
  }
  std::erase(moreBehaviours_, &b);
}

Component* SceneObject::GetComponent(const TypeKey& exact) const {
  for (const auto& c : components_)
    if (&c->GetType() == &exact) return c.get();
  return nullptr;
}

void SceneObject::SyncLifecycle(Behaviour& b) {
  if (!scene_ || b.destroyed_) return;
  bool live = activeInHierarchy_ && !destroying_ && !b.destroyRequested_;
  if (live && !b.created_) {
    b.created_ = true;
    if (HasHandler(b.handlers_, Handler::OnCreate)) detail::InvokeHandler(b, Handler::OnCreate);
    // OnCreate may have changed anything: read the state again.
    live = scene_ && activeInHierarchy_ && !destroying_ && !b.destroyed_ && !b.destroyRequested_;
  }
  bool wantEnabled = live && b.created_ && b.enabled_;
  if (wantEnabled && !b.enabledState_) {
    b.enabledState_ = true;
    if (b.NeedsEngineLists()) scene_->engine().OnBehaviourEnabled(b);
    if (HasHandler(b.handlers_, Handler::OnEnable)) detail::InvokeHandler(b, Handler::OnEnable);
  } else if (!wantEnabled && b.enabledState_) {
    b.enabledState_ = false;
    if (b.InEngineLists())
      if (Engine* e = Engine::TryCurrent()) e->OnBehaviourDisabled(b);
    if (HasHandler(b.handlers_, Handler::OnDisable)) detail::InvokeHandler(b, Handler::OnDisable);
  }
}

void SceneObject::RefreshActivation() {
  const bool should = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  activeInHierarchy_ = should;
  // This runs for every object of every (de)activated hierarchy, so it walks raw pointers. A handler
  // may add or remove components or objects: the structure version tells. The walk goes on when the
  // entry it just visited is still in its place (what was added meanwhile was synced as it was added);
  // otherwise it starts over (syncing is idempotent: what is already in step calls no handler again).
  if (scene_) {
    for (std::size_t i = 0; i < behaviourCount(); ++i) {
      if (activeInHierarchy_ != should) break;  // a handler switched this object again: its call won
      const std::uint64_t version = structureVersion_;
      Behaviour* visited = BehaviourAt(i);
      SyncLifecycle(*visited);
      if (structureVersion_ != version && (i >= behaviourCount() || BehaviourAt(i) != visited))
        i = static_cast<std::size_t>(-1);
    }
  }
  // The children of a big hierarchy lie far apart in memory and each visit needs the last one done:
  // asking for the next ones ahead lets their cache misses overlap instead of coming one by one.
  // (The first and the last field this walk reads of an object.)
  const auto prefetch = [](const SceneObject& o) {
    __builtin_prefetch(&o.activeSelf_);
    __builtin_prefetch(&o.children_);
  };
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < children_.size() && i < kAhead; ++i) prefetch(*children_[i]);
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (i + kAhead < children_.size()) prefetch(*children_[i + kAhead]);
    const std::uint64_t version = structureVersion_;
    SceneObject* visited = children_[i].get();
    visited->RefreshActivation();
    if (structureVersion_ != version && (i >= children_.size() || children_[i].get() != visited))
      i = static_cast<std::size_t>(-1);
  }
}

void SceneObject::RunDestroyCallbacks() {
  std::vector<Ref<Behaviour>> all;
  ForEachInHierarchy([&](SceneObject& o) {
    o.destroying_ = true;
    for (std::size_t i = 0; i < o.behaviourCount(); ++i) all.emplace_back(o.BehaviourAt(i));
  });
  for (auto& ref : all)
    if (Behaviour* b = ref.Get()) b->gameObject().SyncLifecycle(*b);
  for (auto& ref : all) {
    Behaviour* b = ref.Get();
    if (b && b->created_ && !b->destroyed_) {
      b->destroyed_ = true;
      detail::InvokeHandler(*b, Handler::OnDestroy);
    }
  }
}

}  // namespace engine

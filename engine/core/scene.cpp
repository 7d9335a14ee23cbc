#include "engine/core/scene.hpp"

#include <cassert>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() { roots_.clear(); }

SceneObject& Scene::CreateObject(std::string name) {
  return Adopt(std::make_unique<SceneObject>(std::move(name)));
}

SceneObject& Scene::Adopt(std::unique_ptr<SceneObject> root) {
  if (!root) {
    assert(false && "Adopt needs an object: pass a detached root");
    throw std::invalid_argument("root: scene '" + name_ + "' cannot adopt null");
  }
  if (root->parent_ || root->scene_) {
    assert(false && "Adopt takes a detached root: move an attached object with SetParent(nullptr)");
    const std::string why = "root: scene '" + name_ + "' adopts detached roots only, but '" + root->HierarchyPath() +
                            "' is owned by its " + (root->parent_ ? "parent" : "scene") +
                            " already: move it with SetParent";
    // Its parent or scene owns it: the refused handle lets go of it without destroying it.
    (void)root.release();
    throw std::invalid_argument(why);
  }
  SceneObject& ref = *root;
  roots_.push_back(std::move(root));
  ref.SetSceneRecursive(this);
  ref.RefreshActivation();
  return ref;
}

SceneObject* Scene::Find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (const auto& r : roots_) {
    if (r->GetName() != rootName) continue;
    if (slash == std::string_view::npos) return r.get();
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

void Scene::Clear() {
  // Destroy callbacks may create objects here while the others go: those are destroyed too, pass after
  // pass, but a bounded number of times, so that callbacks that always create more cannot hang the unload.
  constexpr int kPasses = 16;
  for (int pass = 0; pass < kPasses && !roots_.empty(); ++pass) DestroyRoots();
  if (roots_.empty()) return;
  std::string names;
  constexpr std::size_t kNamed = 8;
  for (std::size_t i = 0; i < roots_.size() && i < kNamed; ++i) names += (i ? ", " : "") + roots_[i]->GetName();
  if (roots_.size() > kNamed) names += " and " + std::to_string(roots_.size() - kNamed) + " more";
  Log::Error("Scene '" + name_ + "': destroy callbacks still create objects after " + std::to_string(kPasses) +
             " passes; destroying these once more (what they create is left in the scene): " + names);
  DestroyRoots();
}

void Scene::DestroyRoots() {
  std::vector<Ref<SceneObject>> roots;
  roots.reserve(roots_.size());
  for (const auto& r : roots_) roots.emplace_back(r.get());
  // Callbacks root by root, in order, as destroying each at once would run them; the roots leave the
  // list together afterwards, as the objects of one hierarchy do: taking each from the front of the
  // list moved all the others every time, which made an unload quadratic in the number of roots.
  for (auto& r : roots) {
    SceneObject* o = r.Get();
    if (!o || o->destroying_) continue;  // gone, or being destroyed by whoever destroys it already
    o->RunDestroyCallbacks();
  }
  std::vector<std::unique_ptr<SceneObject>> dead;
  for (auto& r : roots) {
    SceneObject* o = r.Get();
    // A callback may have hung a root under another object: it goes from there, as a destroyed object does.
    if (o && o->destroying_ && o->parent_) dead.push_back(o->Detach());
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (roots_[i]->destroying_) {
      dead.push_back(std::move(roots_[i]));
    } else if (kept++ != i) {
      roots_[kept - 1] = std::move(roots_[i]);  // created by a callback meanwhile: the next pass destroys it
    }
  }
  if (kept != roots_.size()) {
    SceneObject::StructureChanged();
    roots_.resize(kept);
  }
  // In the order they were destroyed; a destructor that reaches another dying object finds it whole.
  for (auto& o : dead) o.reset();
}

}  // namespace engine

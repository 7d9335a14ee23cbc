#pragma once
// A set of root scene objects. The engine has an active scene, replaced by LoadScene, and a persistent
// scene for objects that survive scene loads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.hpp"

namespace engine {

class Engine;

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return engine_; }

  // A new live root object.
  SceneObject& CreateObject(std::string name = "GameObject");
  // Takes a detached hierarchy as a root and runs its lifecycle (OnCreate/OnEnable) before returning.
  // Null, or an object a parent or a scene owns already (left to that owner), is a
  // std::invalid_argument("root: ...").
  SceneObject& Adopt(std::unique_ptr<SceneObject> root);

  int rootCount() const { return static_cast<int>(roots_.size()); }
  SceneObject& GetRoot(int index) const { return *roots_[static_cast<std::size_t>(index)]; }
  // Root by name, then a path below it ("Canvas/Panel"); null when absent.
  SceneObject* Find(std::string_view path) const;

  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (const auto& r : roots_)
      if (T* c = r->GetComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& r : roots_)
      for (T* c : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
  }

  // Destroys every root at once, with callbacks, and the roots those callbacks create meanwhile.
  void Clear();

 private:
  void DestroyRoots();

  friend class SceneObject;
  friend class Engine;
  Engine& engine_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine

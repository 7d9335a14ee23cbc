#include "engine/core/scene.hpp"

#include "engine/core/engine.hpp"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

Scene::~Scene() { roots_.clear(); }

SceneObject& Scene::CreateObject(std::string name) {
  return Adopt(std::make_unique<SceneObject>(std::move(name)));
}

SceneObject& Scene::Adopt(std::unique_ptr<SceneObject> root) {
  assert(root && !root->parent_ && !root->scene_ && "Adopt takes a detached root");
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
  std::vector<Ref<SceneObject>> roots;
  for (const auto& r : roots_) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (SceneObject* o = r.Get()) Engine::DestroyNow(*o);
}

}  // namespace engine

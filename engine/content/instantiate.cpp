#include "engine/content/instantiate.hpp"

#include "engine/core/engine.hpp"

namespace engine {
namespace {
SceneObject& Place(std::unique_ptr<SceneObject> root, Transform* parent, bool worldPlacement) {
  if (parent) return parent->gameObject().AddChild(std::move(root), worldPlacement);
  return Engine::Current().activeScene().Adopt(std::move(root));
}
}  // namespace

SceneObject& Instantiate(const Template& tmpl, Transform* parent) { return Place(tmpl.Build(), parent, false); }

SceneObject& Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
  auto root = tmpl.Build();
  // Detached, the local placement is the world one; AddChild converts it into the parent's space.
  root->transform().SetLocalPosition(position);
  root->transform().SetLocalRotation(rotation);
  return Place(std::move(root), parent, true);
}

}  // namespace engine

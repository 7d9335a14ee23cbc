#include "engine/content/instantiate.hpp"

#include <stdexcept>

#include "engine/core/engine.hpp"

namespace engine {
namespace {
std::unique_ptr<SceneObject> BuildOf(const Template& tmpl) {
  // Only a template made in code can be empty: every loaded one has its root.
  if (tmpl.objectCount() == 0) throw std::invalid_argument("Instantiate: tmpl has no objects");
  return tmpl.Build();
}

SceneObject& Place(std::unique_ptr<SceneObject> root, Transform* parent, bool worldPlacement) {
  if (parent) return parent->gameObject().AddChild(std::move(root), worldPlacement);
  return Engine::Current().activeScene().Adopt(std::move(root));
}
}  // namespace

SceneObject& Instantiate(const Template& tmpl, Transform* parent) { return Place(BuildOf(tmpl), parent, false); }

SceneObject& Instantiate(const Template& tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
  auto root = BuildOf(tmpl);
  // Detached, the local placement is the world one; AddChild converts it into the parent's space.
  root->transform().SetLocalPosition(position);
  root->transform().SetLocalRotation(rotation);
  return Place(std::move(root), parent, true);
}

}  // namespace engine

/*
 * Builds the template's whole table and hands over its first root, or null without one.
 */
#include "engine/content/template.hpp"

#include "engine/core/scene_object.hpp"

namespace engine {

std::unique_ptr<SceneObject> Template::Build() const {
  auto roots = prototype_.Build();
  return roots.empty() ? nullptr : std::move(roots.front());
}

}  // namespace engine

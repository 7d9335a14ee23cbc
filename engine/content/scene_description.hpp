#pragma once
// A scene (`scenes/NAME.scene.json`): its root objects, any of them a template instance.

#include <memory>
#include <vector>

#include "engine/content/prototype.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

class SceneDescription final : public Asset {
  ENGINE_OBJECT(SceneDescription, Asset)

 public:
  const Prototype& prototype() const { return prototype_; }
  Prototype& prototype() { return prototype_; }

  // The roots, detached, in file order.
  std::vector<std::unique_ptr<SceneObject>> Build() const { return prototype_.Build(); }

 private:
  Prototype prototype_;
};

}  // namespace engine

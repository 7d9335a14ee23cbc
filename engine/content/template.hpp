#pragma once
// A template (`*.prefab.json`): a scene-object hierarchy with components and their fields, compiled
// once when loaded. Instances are built from the compiled form (see instantiate.hpp).

#include <memory>

#include "engine/content/prototype.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

class Template final : public Asset {
  ENGINE_OBJECT(Template, Asset)

 public:
  const Prototype& prototype() const { return prototype_; }
  Prototype& prototype() { return prototype_; }
  int objectCount() const { return static_cast<int>(prototype_.objects().size()); }
  // The root as authored (name, placement).
  const PrototypeObject& root() const { return prototype_.objects().front(); }

  // A detached instance: fields and references set, no lifecycle until a scene adopts it.
  std::unique_ptr<SceneObject> Build() const;

 private:
  Prototype prototype_;
};

}  // namespace engine

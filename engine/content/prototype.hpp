#pragma once
// A compiled hierarchy: the objects of a template or a scene as a flat table in build order (a parent
// always before its children, siblings in order), each with its placement and its components'
// recorded field passes. Building an instance is one pass over the table: no JSON, no file, no name
// lookups; object references point into the objects of the instance being built.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/field_tape.hpp"
#include "engine/core/math.hpp"

namespace engine {

class SceneObject;
class TypeKey;

struct PrototypeComponent {
  const TypeKey* type = nullptr;
  // One tape per loading pass: the template's own values, then each override on top.
  std::vector<Tape> passes;
};

struct PrototypeObject {
  int parent = -1;
  std::string name = "GameObject";
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 scale{1.f};
  // The transform's own type when it is not a plain Transform (a RectTransform for UI objects), with
  // its field passes like a component's. `position`, `rotation`, `scale` apply to it either way.
  PrototypeComponent transform;
  std::vector<PrototypeComponent> components;
  std::vector<int> children;  // indices, in sibling order
};

class Prototype {
 public:
  std::vector<PrototypeObject>& objects() { return objects_; }
  const std::vector<PrototypeObject>& objects() const { return objects_; }
  std::vector<int>& roots() { return roots_; }
  const std::vector<int>& roots() const { return roots_; }

  // Index of the object at `path` below `from` ("Rig/Hips/Head"; "" is `from` itself), first match by
  // name at each step; -1 when there is none.
  int FindBelow(int from, std::string_view path) const;

  // Builds every root, detached: objects, components, fields and references set, no lifecycle yet
  // (it runs when a scene adopts the roots).
  std::vector<std::unique_ptr<SceneObject>> Build() const;

 private:
  std::vector<PrototypeObject> objects_;
  std::vector<int> roots_;
};

}  // namespace engine

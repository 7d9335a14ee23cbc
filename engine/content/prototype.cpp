/*
 * Turns a flat list of object descriptions, linked by index, into a tree of live SceneObjects, and
 * resolves slash-separated paths over the same list. Build runs in two passes: the first creates
 * and links the objects, the second replays the recorded fields onto them.
 */
#include "engine/content/prototype.hpp"

#include "engine/core/scene_object.hpp"

namespace engine {

// Takes one name per step, and the first child with that name wins. From a rig, "Hips/Head" goes
// to Hips, then Head. An empty path returns from itself; a step with no match gives -1.
int Prototype::FindBelow(int from, std::string_view path) const {
  int at = from;
  while (!path.empty() && at >= 0) {
    auto slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    int next = -1;
    for (int child : objects_[static_cast<std::size_t>(at)].children)
      if (objects_[static_cast<std::size_t>(child)].name == step) {
        next = child;
        break;
      }
    at = next;
  }
  return at;
}

std::vector<std::unique_ptr<SceneObject>> Prototype::Build() const {
  std::vector<std::unique_ptr<SceneObject>> roots;
  // Runs parallel to objects_, so an index recorded on a tape finds its object. The pointers do
  // not own anything.
  std::vector<SceneObject*> table(objects_.size(), nullptr);
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const PrototypeObject& p = objects_[i];
    auto object = std::make_unique<SceneObject>(p.name);
    object->SetTag(p.tag);
    object->SetLayer(p.layer);
    if (p.transform.type) {
      // The compiler only admits creatable transform types.
      std::unique_ptr<Object> made = p.transform.type->Create();
      object->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(made.release())));
    }
    Transform& t = object->transform();
    t.SetLocalPosition(p.position);
    t.SetLocalRotation(p.rotation);
    t.SetLocalScale(p.scale);
    if (!p.active) object->SetActive(false);
    for (const PrototypeComponent& c : p.components) {
      std::unique_ptr<Object> made = c.type->Create();
      // The compiler only admits creatable component types.
      object->AddComponent(std::unique_ptr<Component>(static_cast<Component*>(made.release())));
    }
    table[i] = object.get();
    // A parent has to come before its children in objects_, or its table entry would still be null
    // here.
    if (p.parent < 0) roots.push_back(std::move(object));
    else table[static_cast<std::size_t>(p.parent)]->AddChild(std::move(object));
  }
  // Fields after every object exists, so references can point anywhere in the instance.
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    const PrototypeObject& p = objects_[i];
    for (const Tape& pass : p.transform.passes) {
      TapeReplayer replay(pass, table);
      table[i]->transform().VisitFields(replay);
    }
    for (std::size_t c = 0; c < p.components.size(); ++c) {
      // Component c is expected in slot c + 1, so the first pass must add components in list
      // order.
      Component& component = table[i]->GetComponentAt(static_cast<int>(c) + 1);
      // Passes replay in stored order, so a value from a later one replaces an earlier one.
      for (const Tape& pass : p.components[c].passes) {
        TapeReplayer replay(pass, table);
        component.VisitFields(replay);
      }
    }
  }
  return roots;
}

}  // namespace engine

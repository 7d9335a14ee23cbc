/*
 * Turns a JSON document into the flat object table of a Prototype. A first walk appends objects
 * parent first, copies nested templates in and queues a pending pass for each set of component or
 * rect fields. RecordPasses then reads that queue into tapes, passing the compiler along as the
 * resolver, so FindObject and FindComponent answer from the finished table. Problems are added to
 * the diagnostics with a JSON pointer, and compiling goes on with the next entry where it can. The
 * queue points into the document, which must stay alive until the entry call returns.
 */
#include "engine/content/template_compiler.hpp"

#include <exception>

#include "engine/content/asset_database.hpp"
#include "engine/content/json_document.hpp"
#include "engine/content/json_pointer.hpp"
#include "engine/content/template.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {
namespace {
using json = nlohmann::json;

// Keys that other steps read instead of Header::VisitFields. Each list goes to the field reader
// with its kind of entry; an override has neither `template` nor `children`, as it only changes
// objects that exist.
constexpr std::string_view kObjectKeys[] = {"components", "children", "rectTransform"};
constexpr std::string_view kInstanceKeys[] = {"template", "overrides", "children", "rectTransform"};
constexpr std::string_view kOverrideKeys[] = {"components", "rectTransform"};
// Looked up by name: the UI module is not a dependency of content (the loaders build without it).
constexpr std::string_view kRectTransformType = "engine::RectTransform";
constexpr std::string_view kComponentKeys[] = {"type"};

// The placement and identity of an object, read with the field loader so that their errors read like
// every other field's.
struct Header {
  // The layer is held by name while reading; ReadHeader converts it to and from the index kept in
  // the table.
  std::string name, tag, layer;
  bool active = true;
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 scale{1.f};

  void VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("tag", tag);
    v.Field("layer", layer);
    v.Field("active", active);
    if (v.BeginStruct("transform")) {
      v.Field("position", position);
      v.Field("rotation", rotation);
      v.Field("scale", scale);
      v.EndStruct();
    }
  }
};
}  // namespace

TemplateCompiler::TemplateCompiler(AssetDatabase& assets, std::string file, ContentDiagnostics& errors, Prototype& out)
    : assets_(assets), file_(std::move(file)), errors_(errors), out_(out) {}

void TemplateCompiler::Error(const std::string& pointer, std::string message) {
  errors_.Add(file_, pointer, std::move(message));
}

void TemplateCompiler::CompileTemplate(const json& doc, std::string_view defaultName) {
  if (!doc.is_object()) {
    Error("", "expected an object (the template's root object), got " + DescribeJson(doc));
    return;
  }
  if (doc.contains("template")) {
    // A template made of one instance of another: allowed, it is just a nested instance at the root.
    AddInstance(doc, -1, "");
  } else {
    AddNode(doc, -1, "", defaultName);
  }
  RecordPasses();
}

void TemplateCompiler::CompileScene(const json& doc) {
  // Makes FindObject expect a root's name at the start of a path, so it must be set before the
  // passes are recorded.
  scene_ = true;
  if (!doc.is_object()) {
    Error("", "expected an object {\"objects\": [...]}, got " + DescribeJson(doc));
    return;
  }
  for (const auto& [key, _] : doc.items())
    if (key != "objects") Error(json_pointer::Append("", key), "unknown field '" + key + "' of the scene");
  auto it = doc.find("objects");
  if (it == doc.end()) return;  // an empty scene
  if (!it->is_array()) {
    Error("/objects", "expected an array of objects, got " + DescribeJson(*it));
    return;
  }
  for (std::size_t i = 0; i < it->size(); ++i)
    AddNode((*it)[i], -1, json_pointer::Append("/objects", i), "GameObject");
  RecordPasses();
}

// The parent must already be in the table, which is what keeps parents before their children; a
// negative parent makes a root. Callers keep the returned index, not a reference: the next
// push_back may move every object.
int TemplateCompiler::Append(PrototypeObject object, int parent) {
  int index = static_cast<int>(out_.objects().size());
  object.parent = parent;
  out_.objects().push_back(std::move(object));
  if (parent < 0) out_.roots().push_back(index);
  else out_.objects()[static_cast<std::size_t>(parent)].children.push_back(index);
  return index;
}

int TemplateCompiler::AddNode(const json& j, int parent, const std::string& pointer, std::string_view defaultName) {
  if (!j.is_object()) {
    Error(pointer, "expected an object, got " + DescribeJson(j));
    return -1;
  }
  // An instance takes its name from the nested root unless the entry gives one, so `defaultName`
  // is not used on this path.
  if (j.contains("template")) return AddInstance(j, parent, pointer);
  PrototypeObject object;
  object.name = std::string(defaultName);
  int index = Append(std::move(object), parent);
  ReadHeader(j, pointer, index, kObjectKeys);
  if (auto it = j.find("components"); it != j.end()) AddComponents(*it, index, json_pointer::Append(pointer, "components"));
  if (auto it = j.find("children"); it != j.end()) AddChildren(*it, index, json_pointer::Append(pointer, "children"));
  return index;
}

void TemplateCompiler::AddChildren(const json& list, int object, const std::string& pointer) {
  if (!list.is_array()) {
    Error(pointer, "expected an array of objects, got " + DescribeJson(list));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    AddNode(list[i], object, json_pointer::Append(pointer, i), "GameObject");
}

int TemplateCompiler::AddInstance(const json& j, int parent, const std::string& pointer) {
  const json& path = j["template"];
  std::string pathPointer = json_pointer::Append(pointer, "template");
  if (!path.is_string()) {
    Error(pathPointer, "expected the content path of a template, got " + DescribeJson(path));
    return -1;
  }
  // The error count is compared as well as the pointer: a template that resolves but adds errors
  // on the way is not flattened in.
  std::size_t before = errors_.size();
  auto nested = std::dynamic_pointer_cast<Template>(
      assets_.ResolveAsset(path.get<std::string>(), TypeKeyOf<Template>(), file_, pathPointer, errors_));
  if (!nested || errors_.size() != before) return -1;

  // Flatten the nested template's objects in, moving its indices (and its references) along.
  const auto& source = nested->prototype().objects();
  // The nested root lands at `base` and the rest follow in the same order. With 5 objects already
  // in the table, the nested root becomes 5, and a copied object whose parent was 2 gets parent 7.
  int base = static_cast<int>(out_.objects().size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    PrototypeObject copy = source[i];
    for (auto& component : copy.components)
      for (Tape& pass : component.passes) pass.OffsetObjectRefs(base);
    int p = i == 0 ? parent : copy.parent + base;
    copy.children.clear();  // Append lists each copied child under its copied parent again
    Append(std::move(copy), p);
  }
  // The order matters. The header goes over the copied root's values, so keys the entry leaves out
  // keep what the nested template had. Overrides come before the added children, so their paths
  // can only match objects of the nested template and not a child of the same name added here.
  ReadHeader(j, pointer, base, kInstanceKeys);
  if (auto it = j.find("overrides"); it != j.end())
    AddOverrides(*it, base, json_pointer::Append(pointer, "overrides"), nested->contentPath());
  if (auto it = j.find("children"); it != j.end()) AddChildren(*it, base, json_pointer::Append(pointer, "children"));
  return base;
}

// Header values of an override go into the table at once, while its component fields are queued as
// further passes. A bad entry is reported and skipped, and the others still apply.
void TemplateCompiler::AddOverrides(const json& overrides, int instance, const std::string& pointer,
                                    const std::string& nestedFile) {
  if (!overrides.is_object()) {
    Error(pointer, "expected an object keyed by object paths (\"\" for the instance's root), got " +
                       DescribeJson(overrides));
    return;
  }
  for (const auto& [path, body] : overrides.items()) {
    std::string at = json_pointer::Append(pointer, path);
    int target = out_.FindBelow(instance, path);
    if (target < 0) {
      Error(at, "no object '" + path + "' in the instance of '" + nestedFile + "'");
      continue;
    }
    if (!body.is_object()) {
      Error(at, "expected an object, got " + DescribeJson(body));
      continue;
    }
    ReadHeader(body, at, target, kOverrideKeys);
    auto list = body.find("components");
    if (list == body.end()) continue;
    std::string listAt = json_pointer::Append(at, "components");
    if (!list->is_array()) {
      Error(listAt, "expected an array of components, got " + DescribeJson(*list));
      continue;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
      std::string entryAt = json_pointer::Append(listAt, i);
      const TypeKey* type = ComponentType((*list)[i], entryAt);
      if (!type) continue;
      const auto& components = out_.objects()[static_cast<std::size_t>(target)].components;
      int found = -1;
      // The type must match exactly, unlike in FindComponent, where a derived type is accepted. If
      // the object has two components of one type, the first is the one overridden.
      for (std::size_t c = 0; c < components.size() && found < 0; ++c)
        if (components[c].type == type) found = static_cast<int>(c);
      if (found < 0) {
        Error(json_pointer::Append(entryAt, "type"),
              "object '" + path + "' of '" + nestedFile + "' has no " + std::string(type->Name()) + " to override");
        continue;
      }
      // Only queued here: RecordPasses appends the tape after those copied from the nested
      // template, so the override's values are replayed last.
      pending_.push_back({target, found, &(*list)[i], entryAt});
    }
  }
}

// Starts from the object's current values, so a key missing from `j` changes nothing. That lets
// the same code serve new nodes, instance roots and overrides. The reader gets no assets, resolver
// or tape, because these values are stored directly in the table.
void TemplateCompiler::ReadHeader(const json& j, const std::string& pointer, int object,
                                  std::span<const std::string_view> structural) {
  PrototypeObject& o = out_.objects()[static_cast<std::size_t>(object)];
  Header h{o.name, o.tag, std::string(LayerMask::LayerToName(o.layer)), o.active, o.position, o.rotation, o.scale};
  const std::string layerBefore = h.layer;
  JsonFieldReader reader(j, pointer, {file_, &errors_, nullptr, nullptr, nullptr}, structural);
  h.VisitFields(reader);
  reader.Finish("the object");
  o.name = std::move(h.name);
  o.tag = std::move(h.tag);
  o.active = h.active;
  o.position = h.position;
  o.rotation = h.rotation;
  o.scale = h.scale;
  // The name is converted only when this entry changed it. An unknown name is reported and the
  // object keeps its earlier layer.
  if (h.layer != layerBefore) {
    int layer = LayerMask::NameToLayer(h.layer);
    if (layer < 0) Error(json_pointer::Append(pointer, "layer"), "unknown layer '" + h.layer + "'");
    else o.layer = layer;
  }
  if (auto it = j.find("rectTransform"); it != j.end())
    AddRectTransform(*it, object, json_pointer::Append(pointer, "rectTransform"));
  // The anchored layout owns a rect's x and y: a loaded x/y would be replaced at the first layout.
  PrototypeObject& placed = out_.objects()[static_cast<std::size_t>(object)];
  // Tested after AddRectTransform so that a rect type set by this same entry counts. A position of
  // (3, 0, 1) is reported and (0, 0, 1) passes. An entry that gives neither key, such as an
  // override that only renames, is not blamed for a position set earlier.
  if (placed.transform.type && (placed.position.x != 0.f || placed.position.y != 0.f) &&
      (j.contains("transform") || j.contains("rectTransform")))
    Error(json_pointer::Append(pointer, j.contains("transform") ? "transform" : "rectTransform"),
          "a rect object is placed by its layout: give x and y as rectTransform.anchoredPosition, "
          "transform.position only its z");
}

// Sets the transform's type during the first phase, so references to it can be resolved whichever
// object's fields are recorded first.
void TemplateCompiler::AddRectTransform(const json& fields, int object, const std::string& pointer) {
  if (!fields.is_object()) {
    Error(pointer, "expected an object of RectTransform fields, got " + DescribeJson(fields));
    return;
  }
  const TypeKey* type = TypeKey::Find(kRectTransformType);
  if (!type || !type->IsA<Transform>() || !type->CanCreate()) {
    Error(pointer, "RectTransform is not available in this build (the UI module is not linked)");
    return;
  }
  PrototypeComponent& transform = out_.objects()[static_cast<std::size_t>(object)].transform;
  // The same type again is accepted: an override of a nested rect arrives here and becomes one
  // more pass over the earlier ones.
  if (transform.type && transform.type != type) {
    Error(pointer, "the object already has a " + std::string(transform.type->Name()));
    return;
  }
  transform.type = type;
  pending_.push_back({object, kTransformPass, &fields, pointer});
}

// Null means the error has already been reported, so callers just skip the entry. The checks go
// from the JSON's shape to the type itself, and a type that passes can be created and used as a
// Component by RecordPasses.
const TypeKey* TemplateCompiler::ComponentType(const json& entry, const std::string& pointer) {
  if (!entry.is_object()) {
    Error(pointer, "expected a component {\"type\": ..., fields}, got " + DescribeJson(entry));
    return nullptr;
  }
  auto it = entry.find("type");
  if (it == entry.end()) {
    Error(pointer, "component without a \"type\"");
    return nullptr;
  }
  std::string at = json_pointer::Append(pointer, "type");
  if (!it->is_string()) {
    Error(at, "expected a component type name, got " + DescribeJson(*it));
    return nullptr;
  }
  const std::string& name = it->get_ref<const std::string&>();
  const TypeKey* type = TypeKey::Find(name);
  if (!type) {
    Error(at, "unknown component type '" + name + "'");
    return nullptr;
  }
  if (!type->IsA<Component>()) {
    Error(at, "'" + name + "' is not a component type");
    return nullptr;
  }
  if (type->IsA<Transform>()) {
    Error(at, "'" + name + "' is a transform: an object's placement is given by \"transform\"");
    return nullptr;
  }
  if (!type->CanCreate()) {
    Error(at, "component type '" + name + "' cannot be created (abstract, or no default constructor)");
    return nullptr;
  }
  return type;
}

void TemplateCompiler::AddComponents(const json& list, int object, const std::string& pointer) {
  if (!list.is_array()) {
    Error(pointer, "expected an array of components, got " + DescribeJson(list));
    return;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    std::string at = json_pointer::Append(pointer, i);
    const TypeKey* type = ComponentType(list[i], at);
    if (!type) continue;
    auto& components = out_.objects()[static_cast<std::size_t>(object)].components;
    // Listed now, still without passes, so that its index is settled before any reference or
    // override looks for it. Two entries of one type make two components.
    components.push_back({type, {}});
    pending_.push_back({object, static_cast<int>(components.size() - 1), &list[i], at});
  }
}

// Works in queue order, which is also the order of layering: several passes for one component are
// appended in the order the walk met them.
void TemplateCompiler::RecordPasses() {
  for (const PendingPass& p : pending_) {
    PrototypeObject& o = out_.objects()[static_cast<std::size_t>(p.object)];
    PrototypeComponent& pc =
        p.component == kTransformPass ? o.transform : o.components[static_cast<std::size_t>(p.component)];
    std::unique_ptr<Object> made = pc.type->Create();
    // The cast is unchecked; it relies on the IsA tests made before a type enters the table.
    auto* scratch = static_cast<Component*>(made.get());
    Tape tape;
    try {
      // An override is read over the values before it, as an instance will have them.
      for (const Tape& earlier : pc.passes) {
        TapeReplayer replay(earlier, {});
        scratch->VisitFields(replay);
      }
      std::span<const std::string_view> reserved = kComponentKeys;
      if (p.component == kTransformPass) reserved = {};  // a transform's fields have no "type" key
      JsonFieldReader reader(*p.fields, p.pointer, {file_, &errors_, &assets_, this, &tape}, reserved);
      scratch->VisitFields(reader);
      reader.Finish(pc.type->Name());
    } catch (const std::exception& e) {
      Error(p.pointer, "loading the fields of " + std::string(pc.type->Name()) + " failed: " + e.what());
    }
    // Appended after an exception too, holding whatever was recorded by then, so each queued entry
    // adds one tape.
    pc.passes.push_back(std::move(tape));
  }
  pending_.clear();
}

// In a scene, "Rig/Hips" splits into the root name "Rig" and the rest "Hips"; plain "Rig" leaves
// an empty rest, which is the root itself. In a template the whole path is looked up below the
// first root. A result of -1 comes with `error` filled in.
int TemplateCompiler::FindObject(std::string_view path, std::string& error) const {
  int found = -1;
  if (scene_) {
    auto slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // The first root with the name decides: when the rest is not found below it, later roots of
    // the same name are not tried.
    for (int r : out_.roots())
      if (out_.objects()[static_cast<std::size_t>(r)].name == rootName) {
        found = out_.FindBelow(r, rest);
        break;
      }
  } else if (!out_.roots().empty()) {
    found = out_.FindBelow(out_.roots().front(), path);
  }
  if (found < 0) error = "reference '" + std::string(path) + "' resolves to nothing: no such object in this " +
                         (scene_ ? "scene" : "template");
  return found;
}

// Returns a component index, -2 for the object's transform or -1 for no match. Don't mix this up
// with kTransformPass, which is -1 in a pending pass. Asking for a Transform also matches a rect,
// but asking for a rect on an object with a plain Transform gives -1.
int TemplateCompiler::FindComponent(int object, const TypeKey& type) const {
  const PrototypeObject& o = out_.objects()[static_cast<std::size_t>(object)];
  if (type.IsA<Transform>()) {
    const TypeKey& has = o.transform.type ? *o.transform.type : TypeKeyOf<Transform>();
    return has.IsA(type) ? -2 : -1;
  }
  const auto& components = o.components;
  // A component of a derived type matches too, and the first in list order wins.
  for (std::size_t c = 0; c < components.size(); ++c)
    if (components[c].type->IsA(type)) return static_cast<int>(c);
  return -1;
}

}  // namespace engine

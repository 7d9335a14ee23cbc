/*
 * Builds a JSON tree from a class's fields as VisitFields hands them over. Put stores each value
 * in the container on top of a stack of pointers into the output; Begin calls add an empty
 * container and push it, and End calls pop it. The output object must therefore outlive the
 * writer, and Begin and End calls must pair up.
 */
#include "engine/content/json_field_writer.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/scene_object.hpp"

namespace engine {
using json = nlohmann::json;

// Members already in an object passed in are kept, and fields are added beside them; anything else
// is replaced by an empty object.
JsonFieldWriter::JsonFieldWriter(json& out, const SceneObject* root) : root_(root) {
  if (!out.is_object()) out = json::object();
  stack_.push_back(&out);
}

json JsonFieldWriter::Number(float f) {
  char buf[32];
  // 0.1f is printed as "0.1" and parsed to the double 0.1. Casting it straight to double would
  // write 0.10000000149011612.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return static_cast<double>(f);
  // Parsed as double, the shortest float text gives the double nearest to it, which dumps as that text.
  return std::stod(std::string(buf, end));
}

// Climbs from the object to the root, then joins the names backwards: Head, Hips, Rig becomes
// "Rig/Hips/Head". When root is not met, path is left unchanged.
bool JsonFieldWriter::PathFrom(const SceneObject& root, const SceneObject& object, std::string& path) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    if (o == &root) {
      path.clear();
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->GetName();
      }
      return true;
    }
    chain.push_back(o);
  }
  return false;
}

// An array ignores the name and appends; an object overwrites a member of that name. The returned
// reference stays valid while nested values are written, as its parent is not touched until the
// End call.
json& JsonFieldWriter::Put(std::string_view name, json value) {
  json& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(std::move(value));
    return top.back();
  }
  json& slot = top[std::string(name)];
  slot = std::move(value);
  return slot;
}

void JsonFieldWriter::Visit(std::string_view name, Vec2& v) { Put(name, json::array({Number(v.x), Number(v.y)})); }
void JsonFieldWriter::Visit(std::string_view name, Vec3& v) {
  Put(name, json::array({Number(v.x), Number(v.y), Number(v.z)}));
}
void JsonFieldWriter::Visit(std::string_view name, Vec4& v) {
  Put(name, json::array({Number(v.x), Number(v.y), Number(v.z), Number(v.w)}));
}
void JsonFieldWriter::Visit(std::string_view name, Quat& v) {
  // Float quaternions give angles a few millionths of a degree off what was authored (10 reads back as
  // 9.999998); rounding to 1e-4 degrees writes what was meant and keeps write-load-write a fixed point.
  Vec3 e = math::EulerAngles(v);
  auto degrees = [](float a) {
    float r = std::round(a * 1e4f) / 1e4f;
    // Rounding can reach a full turn: 359.99997 becomes 360 and is written as 0.
    if (r >= 360.f) r -= 360.f;
    return Number(r == 0.f ? 0.f : r);  // no "-0.0"
  };
  Put(name, json::array({degrees(e.x), degrees(e.y), degrees(e.z)}));
}

void JsonFieldWriter::Visit(std::string_view name, AnimationCurve& v) {
  json keys = json::array();
  // Each nested list of pairs becomes an object, whose names must match kKeyFields in the reader.
  for (const Keyframe& k : v.keys())
    keys.push_back({{"time", Number(k.time)},
                    {"value", Number(k.value)},
                    {"inTangent", Number(k.inTangent)},
                    {"outTangent", Number(k.outTangent)}});
  Put(name, std::move(keys));
}

void JsonFieldWriter::VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) {
  if (value >= 0 && static_cast<std::size_t>(value) < names.size()) Put(name, std::string(names[static_cast<std::size_t>(value)]));
  else Put(name, value);  // not a declared value: keep the number rather than lose it
}

void JsonFieldWriter::VisitObjectRef(std::string_view name, Ref<Object>& ref, const TypeKey&) {
  Object* target = ref.Get();
  const SceneObject* object = dynamic_cast<SceneObject*>(target);
  // A component is written as the path of the object that carries it.
  if (!object)
    if (auto* c = dynamic_cast<Component*>(target)) object = &c->gameObject();
  std::string path;
  if (object && root_ && PathFrom(*root_, *object, path)) Put(name, path);
  else Put(name, nullptr);
}

void JsonFieldWriter::VisitAssetRef(std::string_view name, std::shared_ptr<Asset>& asset, const TypeKey&) {
  if (asset && !asset->contentPath().empty()) Put(name, asset->contentPath());
  else Put(name, nullptr);
}

bool JsonFieldWriter::BeginStruct(std::string_view name) {
  stack_.push_back(&Put(name, json::object()));
  return true;
}

bool JsonFieldWriter::BeginList(std::string_view name, std::size_t&) {
  stack_.push_back(&Put(name, json::array()));
  return true;
}

bool JsonFieldWriter::BeginEnumMap(std::string_view name, std::span<const std::string_view>, std::vector<int>&) {
  stack_.push_back(&Put(name, json::object()));
  return true;
}

bool JsonFieldWriter::BeginNameMap(std::string_view name, std::vector<std::string>&) {
  stack_.push_back(&Put(name, json::object()));
  return true;
}

}  // namespace engine

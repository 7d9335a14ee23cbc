#pragma once
// Classes that content is loaded into, shared by the content tests, the content fuzzer and the content
// benchmarks: one component with every field kind, a behaviour that records its lifecycle, configuration
// assets (one that also names a template), a material class, and the small parts a benchmark template
// is made of. Each class registers its type key wherever this header is included.

#include <string>
#include <vector>

#include "engine/content/template.hpp"
#include "engine/core/behaviour.hpp"
#include "engine/core/component.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::testing {

ENGINE_ENUM(ProbeMode, Idle, Patrol, Alert)

struct ProbeRange {
  float min = 0.f;
  float max = 1.f;
  void VisitFields(FieldVisitor& v) {
    v.Field("min", min);
    v.Field("max", max);
  }
  bool operator==(const ProbeRange&) const = default;
};

// Tests pin the fields it writes: a field that only some users need goes into ContentTestSpawnConfig.
class ContentTestConfig : public Asset {
  ENGINE_OBJECT(ContentTestConfig, Asset)
 public:
  int lives = 3;
  float gravity = -9.81f;
  std::string title = "untitled";
  EnumMap<ProbeMode, float> speeds;
  AssetRef<ContentTestConfig> fallback;
  bool loaded = false;
  void VisitFields(FieldVisitor& v) override {
    v.Field("lives", lives);
    v.Field("gravity", gravity);
    v.Field("title", title);
    v.Field("speeds", speeds);
    v.Field("fallback", fallback);
  }
  void OnLoaded() override { loaded = true; }
};

// A configuration that also holds lists per mode and names a template: a nested container in an asset,
// and an asset that loads a template (which may refer back to the asset).
class ContentTestSpawnConfig final : public ContentTestConfig {
  ENGINE_OBJECT(ContentTestSpawnConfig, ContentTestConfig)
 public:
  EnumMap<ProbeMode, std::vector<float>> table;
  AssetRef<Template> spawn;
  void VisitFields(FieldVisitor& v) override {
    ContentTestConfig::VisitFields(v);
    v.Field("table", table);
    v.Field("spawn", spawn);
  }
};

class ContentTestMaterial final : public Asset {
  ENGINE_OBJECT(ContentTestMaterial, Asset)
 public:
  std::string shader;
  Color color{1.f};
  NameMap<float> floats;
  NameMap<Vec2> textureScales;
  void VisitFields(FieldVisitor& v) override {
    v.Field("shader", shader);
    v.Field("color", color);
    v.Field("floats", floats);
    v.Field("textureScales", textureScales);
  }
};

// Records what happened to it, and what its reference read when OnCreate and OnEnable ran (at enable it
// reads the object itself, as a real behaviour would when it wakes).
class ContentMarker final : public Behaviour {
  ENGINE_OBJECT(ContentMarker, Behaviour)
 public:
  int id = 0;
  Ref<SceneObject> other;
  std::vector<std::string> events;
  bool otherSetAtCreate = false;
  std::string otherNameAtEnable;
  void VisitFields(FieldVisitor& v) override {
    v.Field("id", id);
    v.Field("other", other);
  }
  void OnCreate() override {
    events.push_back("create");
    otherSetAtCreate = static_cast<bool>(other);
  }
  void OnEnable() override {
    events.push_back("enable");
    otherNameAtEnable = other ? other->GetName() : std::string();
  }
  void OnDisable() override { events.push_back("disable"); }
};

class ContentProbe final : public Component {
  ENGINE_OBJECT(ContentProbe, Component)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0.f;
  std::string label;
  ProbeMode mode = ProbeMode::Idle;
  Vec2 size{0.f};
  Vec3 offset{0.f};
  Vec4 weights{0.f};
  Color tint{1.f};
  Quat turn{1.f, 0.f, 0.f, 0.f};
  AnimationCurve curve;
  std::vector<int> numbers;
  std::vector<bool> bits;
  std::vector<ProbeRange> ranges;
  std::vector<std::vector<Vec3>> paths;
  std::vector<Ref<SceneObject>> targets;
  EnumMap<ProbeMode, float> speeds;
  EnumMap<ProbeMode, ProbeRange> byMode;
  NameMap<float> named;
  ProbeRange limits;
  Ref<SceneObject> target;
  Ref<ContentMarker> marker;
  Ref<Transform> anchor;
  AssetRef<ContentTestConfig> config;
  AssetRef<Template> prefab;

  void VisitFields(FieldVisitor& v) override {
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("label", label);
    v.Field("mode", mode);
    v.Field("size", size);
    v.Field("offset", offset);
    v.Field("weights", weights);
    v.Field("tint", tint);
    v.Field("turn", turn);
    v.Field("curve", curve);
    v.Field("numbers", numbers);
    v.Field("bits", bits);
    v.Field("ranges", ranges);
    v.Field("paths", paths);
    v.Field("targets", targets);
    v.Field("speeds", speeds);
    v.Field("byMode", byMode);
    v.Field("named", named);
    v.Field("limits", limits);
    v.Field("target", target);
    v.Field("marker", marker);
    v.Field("anchor", anchor);
    v.Field("config", config);
    v.Field("prefab", prefab);
  }
};

// A typical part of a benchmark template: a few values and a reference to another object of the
// template, on a plain data component (ContentDataPart: no lifecycle to run when an instance
// (de)activates) or on a behaviour (ContentBehaviourPart: OnEnable/OnDisable on every spawn and despawn).
template <class Base>
class ContentPart : public Base {
  ENGINE_OBJECT(ContentPart, Base)
 public:
  float weight = 0.f;
  int index = 0;
  Vec3 offset{0.f};
  std::string label;
  Ref<SceneObject> root;
  void VisitFields(FieldVisitor& v) override {
    v.Field("weight", weight);
    v.Field("index", index);
    v.Field("offset", offset);
    v.Field("label", label);
    v.Field("root", root);
  }

 protected:
  ContentPart() = default;
};

class ContentDataPart final : public ContentPart<Component> {
  ENGINE_OBJECT(ContentDataPart, ContentPart<Component>)
};

class ContentBehaviourPart final : public ContentPart<Behaviour> {
  ENGINE_OBJECT(ContentBehaviourPart, ContentPart<Behaviour>)
};

}  // namespace engine::testing

/*
 * Gives the content loader classes to fill. VisitFields pairs a member with the name it has in
 * JSON, and those names also appear in the pointers and messages the tests expect, so renaming one
 * means changing content and expected lines as well. Members that VisitFields leaves out, such as
 * `loaded` and `events`, are not content: they record what the engine did, for a test to read
 * afterwards.
 */
#pragma once
// Classes the content tests load: one component with every field kind, a behaviour that records its
// lifecycle, a configuration asset and a material class.

#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::testing {

// Error lines list these names in this order ("expected one of Idle, Patrol, Alert"), so
// reordering them changes the expected texts.
ENGINE_ENUM(ProbeMode, Idle, Patrol, Alert)

struct ProbeRange {
  float min = 0.f;
  float max = 1.f;
  // A plain struct with no base class can be a field too, as long as it has this method. A
  // misspelt key inside it, such as "mni", is reported as an unknown field.
  void VisitFields(FieldVisitor& v) {
    v.Field("min", min);
    v.Field("max", max);
  }
  bool operator==(const ProbeRange&) const = default;
};

class ContentTestConfig final : public Asset {
  ENGINE_OBJECT(ContentTestConfig, Asset)
 public:
  // The defaults here are not zero or empty, so a field that was left alone can be told from one
  // that was read as 0.
  int lives = 3;
  float gravity = -9.81f;
  std::string title = "untitled";
  EnumMap<ProbeMode, float> speeds;
  // Points at another asset of the same class. Content gives a path or null here; a number is
  // refused.
  AssetRef<ContentTestConfig> fallback;
  bool loaded = false;
  void VisitFields(FieldVisitor& v) override {
    v.Field("lives", lives);
    v.Field("gravity", gravity);
    v.Field("title", title);
    v.Field("speeds", speeds);
    v.Field("fallback", fallback);
  }
  // The only place that sets the flag, so it tells whether the loader made this call.
  void OnLoaded() override { loaded = true; }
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

// Records what happened to it, and what its references read when OnCreate ran.
class ContentMarker final : public Behaviour {
  ENGINE_OBJECT(ContentMarker, Behaviour)
 public:
  int id = 0;
  Ref<SceneObject> other;
  std::vector<std::string> events;
  bool otherSetAtCreate = false;
  void VisitFields(FieldVisitor& v) override {
    v.Field("id", id);
    v.Field("other", other);
  }
  void OnCreate() override {
    events.push_back("create");
    // Noted at this moment because a reference filled in later would look the same to a test that
    // only reads `other` at the end.
    otherSetAtCreate = static_cast<bool>(other);
  }
  void OnEnable() override { events.push_back("enable"); }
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
  // The standard library packs this vector into bits, so its elements cannot be bound to a bool
  // reference as those of `numbers` can to an int; it needs its own handling.
  std::vector<bool> bits;
  std::vector<ProbeRange> ranges;
  std::vector<Ref<SceneObject>> targets;
  EnumMap<ProbeMode, float> speeds;
  NameMap<float> named;
  ProbeRange limits;
  Ref<SceneObject> target;
  // Content names an object and the reference takes the component of this type on it, so naming an
  // object that has no ContentMarker is an error.
  Ref<ContentMarker> marker;
  Ref<Transform> anchor;
  AssetRef<ContentTestConfig> config;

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
    v.Field("targets", targets);
    v.Field("speeds", speeds);
    v.Field("named", named);
    v.Field("limits", limits);
    v.Field("target", target);
    v.Field("marker", marker);
    v.Field("anchor", anchor);
    v.Field("config", config);
  }
};

}  // namespace engine::testing

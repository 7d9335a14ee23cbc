#pragma once
// A recording of one loading pass over a class's fields: what the JSON loader decided for each field,
// in the order VisitFields asks for them. Replaying it into a fresh component sets the same values
// without JSON, names or lookups, which is what makes instantiating a cached template cheap.
//
// Object references are recorded as indices into the instance's object table (resolved at compile
// time), so a replay points them into the instance being built, never into another one.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/fields.hpp"

namespace engine {

class SceneObject;

struct Tape {
  enum class Kind : std::uint8_t {
    Absent,  // field not given: keep the default (Begin* returns false)
    Bool,
    Int,     // also enum values
    Float,
    String,  // a: index into strings
    Vec,     // Vec2/3/4 and Quat (x, y, z, w)
    Curve,   // a: index into curves
    ObjectRef,  // a: object index (-1 null); b: component index on it (-1 the object, -2 its transform)
    AssetRef,   // a: index into assets (-1 null)
    Struct,
    List,       // a: element count
    KeyList,    // enum map: a: index into keyLists
    NameList,   // name map: a: index into nameLists
  };
  struct Op {
    Kind kind = Kind::Absent;
    int a = 0;
    int b = 0;
    Vec4 v{0.f};
  };

  std::vector<Op> ops;
  std::vector<std::string> strings;
  std::vector<AnimationCurve> curves;
  std::vector<std::shared_ptr<Asset>> assets;
  std::vector<std::vector<int>> keyLists;
  std::vector<std::vector<std::string>> nameLists;

  // Moves every object reference by `offset` (a nested template's objects placed into a larger table).
  void OffsetObjectRefs(int offset);
};

// Replays a tape into one class's VisitFields. `objects` is the instance's object table.
class TapeReplayer final : public FieldVisitor {
 public:
  TapeReplayer(const Tape& tape, std::span<SceneObject* const> objects) : tape_(tape), objects_(objects) {}

  bool IsLoading() const override { return true; }
  void Visit(std::string_view, bool& v) override;
  void Visit(std::string_view, int& v) override;
  void Visit(std::string_view, float& v) override;
  void Visit(std::string_view, std::string& v) override;
  void Visit(std::string_view, Vec2& v) override;
  void Visit(std::string_view, Vec3& v) override;
  void Visit(std::string_view, Vec4& v) override;
  void Visit(std::string_view, Quat& v) override;
  void Visit(std::string_view, AnimationCurve& v) override;
  void VisitEnum(std::string_view, int& value, std::span<const std::string_view>) override;
  void VisitObjectRef(std::string_view, Ref<Object>& ref, const TypeKey&) override;
  void VisitAssetRef(std::string_view, std::shared_ptr<Asset>& asset, const TypeKey&) override;
  bool BeginStruct(std::string_view) override;
  void EndStruct() override {}
  bool BeginList(std::string_view, std::size_t& size) override;
  void EndList() override {}
  bool BeginEnumMap(std::string_view, std::span<const std::string_view>, std::vector<int>& keys) override;
  void EndEnumMap() override {}
  bool BeginNameMap(std::string_view, std::vector<std::string>& keys) override;
  void EndNameMap() override {}

 private:
  // Null when the tape is exhausted or holds another kind: a tape always replays into the class it
  // was recorded from, so that only happens if VisitFields depends on something outside the fields.
  const Tape::Op* Next(Tape::Kind kind);

  const Tape& tape_;
  std::span<SceneObject* const> objects_;
  std::size_t pos_ = 0;
};

}  // namespace engine

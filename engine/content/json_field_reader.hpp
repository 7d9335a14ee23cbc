#pragma once
// The loading visitor: reads a class's declared fields from a JSON object, strictly. A field that is not
// given keeps its default; a value of the wrong kind, an unknown field, an unknown enum name or a
// reference that resolves to nothing is an error naming the file and the JSON pointer. Errors are
// collected, and the visit goes on with the next field so that one pass reports them all.
//
// Optionally records what it read into a Tape (templates replay it at each instantiation).

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/content_error.hpp"
#include "engine/content/field_tape.hpp"
#include "engine/core/fields.hpp"

namespace engine {

// Object references inside the document being compiled (a template or a scene).
class ObjectRefResolver {
 public:
  virtual ~ObjectRefResolver() = default;
  // Index of the object at `path`, or -1 with `error` set.
  virtual int FindObject(std::string_view path, std::string& error) const = 0;
  // On that object: -2 for its transform, else the index of its first component of type `type`
  // (or derived), or -1 when it has none.
  virtual int FindComponent(int object, const TypeKey& type) const = 0;
};

// Asset references by content path.
class AssetRefResolver {
 public:
  virtual ~AssetRefResolver() = default;
  // The asset, or null with errors added (naming `file` and `pointer` where the reference is written).
  virtual std::shared_ptr<Asset> ResolveAsset(std::string_view path, const TypeKey& expected, std::string_view file,
                                              std::string_view pointer, ContentDiagnostics& errors) = 0;
};

class JsonFieldReader final : public FieldVisitor {
 public:
  struct Context {
    std::string_view file;
    ContentDiagnostics* errors = nullptr;
    AssetRefResolver* assets = nullptr;        // null: asset references are errors
    const ObjectRefResolver* objects = nullptr;  // null: object references are errors
    Tape* tape = nullptr;                      // null: nothing recorded
  };

  // `object` must be a JSON object; `pointer` is where it sits in its document. `reserved` keys belong
  // to the caller (such as "type") and are not fields.
  JsonFieldReader(const nlohmann::json& object, std::string pointer, Context context,
                  std::span<const std::string_view> reserved = {});

  // Reports every key of the object that no field claimed. Call once, after VisitFields.
  void Finish(std::string_view ownerName);
  // No error so far from this reader.
  bool ok() const { return ok_; }

  bool IsLoading() const override { return true; }
  void Visit(std::string_view name, bool& v) override;
  void Visit(std::string_view name, int& v) override;
  void Visit(std::string_view name, float& v) override;
  void Visit(std::string_view name, std::string& v) override;
  void Visit(std::string_view name, Vec2& v) override;
  void Visit(std::string_view name, Vec3& v) override;
  void Visit(std::string_view name, Vec4& v) override;
  void Visit(std::string_view name, Quat& v) override;
  void Visit(std::string_view name, AnimationCurve& v) override;
  void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) override;
  void VisitObjectRef(std::string_view name, Ref<Object>& ref, const TypeKey& expected) override;
  void VisitAssetRef(std::string_view name, std::shared_ptr<Asset>& asset, const TypeKey& expected) override;
  bool BeginStruct(std::string_view name) override;
  void EndStruct() override;
  bool BeginList(std::string_view name, std::size_t& size) override;
  void EndList() override;
  bool BeginEnumMap(std::string_view name, std::span<const std::string_view> keyNames,
                    std::vector<int>& keys) override;
  void EndEnumMap() override;
  bool BeginNameMap(std::string_view name, std::vector<std::string>& keys) override;
  void EndNameMap() override;

 private:
  enum class FrameKind { Object, Array, Map };
  struct Frame {
    const nlohmann::json* node;
    FrameKind kind;
    std::string pointer;
    std::vector<std::string> claimed;  // objects: keys that fields asked for
  };

  // The field's value, or null when absent (an absent field is recorded as such).
  const nlohmann::json* Lookup(std::string_view name);
  std::string PointerOf(std::string_view name) const;
  void Fail(std::string_view name, std::string message);
  void Expected(std::string_view name, std::string_view what, const nlohmann::json& got);
  void Record(Tape::Kind kind, int a = 0, int b = 0, Vec4 v = Vec4(0.f));
  bool ReadFloats(std::string_view name, const nlohmann::json& j, int count, float* out);
  void ReportUnclaimed(const Frame& frame, std::string_view ownerName);
  void Push(const nlohmann::json& node, FrameKind kind, std::string_view name);

  Context context_;
  std::vector<std::string_view> reserved_;
  std::vector<Frame> frames_;
  bool ok_ = true;
};

}  // namespace engine

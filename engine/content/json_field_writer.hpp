#pragma once
// The writing visitor: a class's declared fields as a JSON object, in the form the loader reads back
// (rotations as Euler degrees, enums by name, references as paths). Floats are written as the shortest
// decimal that reads back as the same float, so files stay readable and round trips exact.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"

namespace engine {

class SceneObject;

class JsonFieldWriter final : public FieldVisitor {
 public:
  // Object references are written as paths from `root` (null writes every object reference as null).
  explicit JsonFieldWriter(nlohmann::json& out, const SceneObject* root = nullptr);

  // Path of `object` from `root` ("Rig/Hips/Head", "" for the root); false when it is not below it.
  static bool PathFrom(const SceneObject& root, const SceneObject& object, std::string& path);
  // A float as the shortest decimal that reads back the same.
  static nlohmann::json Number(float f);

  bool IsLoading() const override { return false; }
  void Visit(std::string_view name, bool& v) override { Put(name, v); }
  void Visit(std::string_view name, int& v) override { Put(name, v); }
  void Visit(std::string_view name, float& v) override { Put(name, Number(v)); }
  void Visit(std::string_view name, std::string& v) override { Put(name, v); }
  void Visit(std::string_view name, Vec2& v) override;
  void Visit(std::string_view name, Vec3& v) override;
  void Visit(std::string_view name, Vec4& v) override;
  void Visit(std::string_view name, Quat& v) override;
  void Visit(std::string_view name, AnimationCurve& v) override;
  void VisitEnum(std::string_view name, int& value, std::span<const std::string_view> names) override;
  void VisitObjectRef(std::string_view name, Ref<Object>& ref, const TypeKey& expected) override;
  void VisitAssetRef(std::string_view name, std::shared_ptr<Asset>& asset, const TypeKey& expected) override;
  bool BeginStruct(std::string_view name) override;
  void EndStruct() override { stack_.pop_back(); }
  bool BeginList(std::string_view name, std::size_t& size) override;
  void EndList() override { stack_.pop_back(); }
  bool BeginEnumMap(std::string_view name, std::span<const std::string_view> keyNames,
                    std::vector<int>& keys) override;
  void EndEnumMap() override { stack_.pop_back(); }
  bool BeginNameMap(std::string_view name, std::vector<std::string>& keys) override;
  void EndNameMap() override { stack_.pop_back(); }

 private:
  nlohmann::json& Put(std::string_view name, nlohmann::json value);

  std::vector<nlohmann::json*> stack_;
  const SceneObject* root_;
};

}  // namespace engine

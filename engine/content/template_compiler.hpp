#pragma once
// Compiles a template or scene document into a Prototype. Two phases: first the hierarchy (objects,
// nested template instances flattened in, component types), then every component's fields, so that a
// reference may point at any object of the document, before or after it.
//
// Reference paths are relative to the document they are written in: a template's root ("" is the
// root itself, "Rig/Hips/Head" below it), or for a scene, starting with a root object's name.
// The recursion over children is bounded by the document's JSON depth (kMaxJsonDepth); nested
// templates are flattened in without recursion.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/content_error.hpp"
#include "engine/content/json_field_reader.hpp"
#include "engine/content/prototype.hpp"

namespace engine {

class AssetDatabase;

class TemplateCompiler final : public ObjectRefResolver {
 public:
  TemplateCompiler(AssetDatabase& assets, std::string file, ContentDiagnostics& errors, Prototype& out);

  // The document is the root object; `defaultName` names it when it has no "name".
  void CompileTemplate(const nlohmann::json& doc, std::string_view defaultName);
  // The document is {"objects": [...]}.
  void CompileScene(const nlohmann::json& doc);

  int FindObject(std::string_view path, std::string& error) const override;
  int FindComponent(int object, const TypeKey& type) const override;

 private:
  // PendingPass::component of the object's transform's fields.
  static constexpr int kTransformPass = -1;
  struct PendingPass {
    int object;
    int component;  // index, or kTransformPass
    const nlohmann::json* fields;
    std::string pointer;
  };

  int AddNode(const nlohmann::json& j, int parent, const std::string& pointer, std::string_view defaultName);
  int AddInstance(const nlohmann::json& j, int parent, const std::string& pointer);
  int Append(PrototypeObject object, int parent);
  void ReadHeader(const nlohmann::json& j, const std::string& pointer, int object,
                  std::span<const std::string_view> structural);
  void AddRectTransform(const nlohmann::json& fields, int object, const std::string& pointer);
  void AddComponents(const nlohmann::json& list, int object, const std::string& pointer);
  void AddChildren(const nlohmann::json& list, int object, const std::string& pointer);
  void AddOverrides(const nlohmann::json& overrides, int instance, const std::string& pointer,
                    const std::string& nestedFile);
  const TypeKey* ComponentType(const nlohmann::json& entry, const std::string& pointer);
  void RecordPasses();
  void Error(const std::string& pointer, std::string message);

  AssetDatabase& assets_;
  std::string file_;
  ContentDiagnostics& errors_;
  Prototype& out_;
  bool scene_ = false;
  std::vector<PendingPass> pending_;
};

}  // namespace engine

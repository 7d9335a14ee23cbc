#pragma once
// Draws a mesh with its transform and a lit (or unlit) material. The "_Outline" float draws an outline
// of that width (in hundredths of a metre: 2 is 2 cm; times "_OutlineScale" when the material has one) in
// "_OutlineColor"; the run's LitSurfaceHook may read more of its floats.

#include <memory>
#include <string_view>

#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

class MeshRenderer : public Renderer {
  ENGINE_OBJECT(MeshRenderer, Renderer)

 public:
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh);
  // A shared mesh by kind (content names it: "mesh": "Box"): a primitive, or one of MeshKinds.
  void SetMesh(PrimitiveMesh primitive);
  // Throws std::invalid_argument for a kind nobody registered (the mesh stays as it was).
  void SetMesh(std::string_view kind);
  // "None" for a mesh that is no kind (set directly, or none).
  std::string_view meshKind() const;

  void Draw(GraphicsState& state) override;
  void VisitFields(FieldVisitor& v) override;

  // World units of outline per unit of "_Outline".
  static constexpr float kOutlineScale = 0.01f;

 private:
  int meshKind_ = 0;  // in MeshKinds::Names()
  std::shared_ptr<Mesh> mesh_;
};

// Draws one mesh with a lit material (shared by mesh and skinned renderers).
void DrawLitMesh(GraphicsState& state, const Mesh& mesh, const Material& material, const Mat4& model);

}  // namespace engine

/*
 * Holds a mesh together with the index of its kind, and draws it with a lit material plus an
 * optional outline pass. Content stores just the kind, so loading looks the shared mesh up again.
 * The drawing itself is a free function that needs no renderer, only a mesh, a material and a
 * matrix.
 */
#include "engine/render/mesh_renderer.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/transform.hpp"
#include "engine/render/graphics_state.hpp"
#include "engine/render/mesh_kinds.hpp"

namespace engine {

// Kind 0 is "None", so a mesh set here is not written out by VisitFields and has to be set again
// after loading.
void MeshRenderer::SetMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  meshKind_ = 0;
}

void MeshRenderer::SetMesh(PrimitiveMesh primitive) {
  meshKind_ = static_cast<int>(primitive);
  mesh_ = MeshKinds::Get(meshKind_);
}

void MeshRenderer::SetMesh(std::string_view kind) {
  const int index = MeshKinds::IndexOf(kind);
  if (index < 0) throw std::invalid_argument("mesh: no mesh kind '" + std::string(kind) + "' is registered");
  meshKind_ = index;
  mesh_ = MeshKinds::Get(index);
}

std::string_view MeshRenderer::meshKind() const {
  return MeshKinds::Names()[static_cast<std::size_t>(meshKind_)];
}

void DrawLitMesh(GraphicsState& state, const Mesh& mesh, const Material& material, const Mat4& model) {
  const BuiltinProgram program = ShaderLibrary::ForShader(material.shader());
  const ShaderProgram& prog = state.UseProgram(program);
  state.ApplyMaterial(material, program);
  state.SetBlend(material.blendMode());
  // Transparent surfaces test depth but don't write it, so they can't hide what is drawn behind
  // them later.
  state.SetDepth(true, !material.transparent());
  state.SetCull(CullMode::Back);
  prog.Set(Uniform::Model, model);
  // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 halves
  // the normal's x.
  prog.Set(Uniform::NormalMatrix, glm::transpose(glm::inverse(glm::mat3(model))));
  mesh.Draw();
  ++state.drawCalls;
  const float outline = material.GetFloat("_Outline");
  if (outline > 0.f && program == BuiltinProgram::Lit) {
    // Inverted hull: the back faces, pushed out along the normals, show as a rim around the silhouette.
    state.SetCull(CullMode::Front);
    // "_OutlineScale" widens the outline of one material (a large, distant target needs more than 2 cm).
    const float scale = material.HasFloat("_OutlineScale") ? material.GetFloat("_OutlineScale") : 1.f;
    // An "_Outline" of 2 with scale 1 extrudes by 2 * 1 * 0.01 = 0.02 units.
    prog.Set(Uniform::Extrude, outline * scale * MeshRenderer::kOutlineScale);
    prog.Set(Uniform::OutlinePass, 1);
    mesh.Draw();
    ++state.drawCalls;
    // Uniforms keep their values in the program, so without this reset the next mesh drawn with it
    // would be extruded too.
    prog.Set(Uniform::Extrude, 0.f);
    prog.Set(Uniform::OutlinePass, 0);
    state.SetCull(CullMode::Back);
  }
}

void MeshRenderer::Draw(GraphicsState& state) {
  if (!mesh_) return;
  DrawLitMesh(state, *mesh_, drawMaterial(), transform().localToWorldMatrix());
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
  Renderer::VisitFields(v);
  v.VisitEnum("mesh", meshKind_, MeshKinds::Names());
  if (v.IsLoading()) mesh_ = MeshKinds::Get(meshKind_);
}

}  // namespace engine

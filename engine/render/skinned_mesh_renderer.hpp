#pragma once
// A mesh deformed by bones and blend shapes, skinned on the CPU each frame it changed (the game's rigs are
// small). Without bones the mesh sits in this object's space and only its blend shapes apply; with bones
// each vertex follows its weighted bones: v' = sum of weight * bone.localToWorld * bindPose * v.
//
// Blend shape weights run 0..100 (100: the full shape); weights outside are applied as given
// (extrapolated), so that a springy weight may overshoot either end.

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

// A rigid part for BuildFromParts: a mesh placed at `offset` in the space of its bone.
struct SkinnedPart {
  std::shared_ptr<Mesh> mesh;
  Transform* bone = nullptr;
  Mat4 offset{1.f};
};

// A rigid part as content gives it: a primitive mesh placed, turned and scaled in the space of its bone.
struct SkinnedPartSpec {
  Ref<Transform> bone;
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 scale{1.f};

  void VisitFields(FieldVisitor& v);
};

class SkinnedMeshRenderer : public Renderer {
  ENGINE_OBJECT(SkinnedMeshRenderer, Renderer)

 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return mesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> mesh);
  // A shared mesh by kind, as MeshRenderer::SetMesh.
  void SetSharedMesh(PrimitiveMesh primitive);
  void SetSharedMesh(std::string_view kind);
  const std::vector<Ref<Transform>>& bones() const { return bones_; }
  // One bone per bind pose of the mesh.
  void SetBones(std::vector<Ref<Transform>> bones);
  // Merges rigid parts into one mesh, each vertex bound fully to its part's bone in the current pose.
  void BuildFromParts(std::span<const SkinnedPart> parts);
  // The parts content gave ("parts"); a renderer with parts builds its mesh from them when it is created,
  // in the pose its bones have then. A part without a bone or without a mesh is reported and left out.
  const std::vector<SkinnedPartSpec>& partSpecs() const { return partSpecs_; }
  void SetPartSpecs(std::vector<SkinnedPartSpec> parts) { partSpecs_ = std::move(parts); }
  void BuildFromPartSpecs();

  // std::out_of_range for an index outside the mesh's blend shapes.
  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);

  // The skinned vertices as last drawn (or computed by Skin()).
  const Mesh& skinnedMesh() const { return *output_; }
  // Brings the skinned copy up to date (drawing does this); true when it changed.
  bool Skin();

  Vec3 sortPosition() const override;
  void Draw(GraphicsState& state) override;
  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;

 private:
  std::vector<SkinnedPartSpec> partSpecs_;
  bool usesBones() const { return !bones_.empty() && mesh_ && !mesh_->bindPoses.empty(); }
  std::shared_ptr<Mesh> mesh_;
  int meshKind_ = 0;  // in MeshKinds::Names()
  std::vector<Ref<Transform>> bones_;
  std::vector<float> weights_;
  std::unique_ptr<Mesh> output_ = std::make_unique<Mesh>();
  // What the copy was made from: change detection without re-skinning every frame.
  std::vector<unsigned> boneVersions_;
  std::vector<float> skinnedWeights_;
  const Mesh* skinnedFrom_ = nullptr;
  bool dirty_ = true;
};

}  // namespace engine

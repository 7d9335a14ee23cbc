/*
 * Deforms a mesh on the CPU and draws the result. A mesh comes from SetSharedMesh, BuildFromParts
 * or loaded fields; Skin copies it into output_, adds the blend shapes and, with bones, blends the
 * vertices into world space, and Draw passes output_ on. Setting a mesh or bones raises dirty_,
 * while changed weights and moved bones are found by comparison with the values kept from the last
 * skinning.
 */
#include "engine/render/skinned_mesh_renderer.hpp"

#include <stdexcept>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/graphics_state.hpp"
#include "engine/render/mesh_kinds.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace engine {

// Resets all blend shape weights to 0 and sizes the list to the new mesh (empty for null), so
// weights are set after the mesh. Bones stay as they are.
void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
  mesh_ = std::move(mesh);
  meshKind_ = 0;
  weights_.assign(mesh_ ? static_cast<std::size_t>(mesh_->blendShapeCount()) : 0, 0.f);
  dirty_ = true;
}

void SkinnedMeshRenderer::SetSharedMesh(PrimitiveMesh primitive) {
  SetSharedMesh(MeshKinds::Get(static_cast<int>(primitive)));
  // Set after the call, because the overload for a mesh pointer puts meshKind_ back to 0.
  meshKind_ = static_cast<int>(primitive);
}

void SkinnedMeshRenderer::SetSharedMesh(std::string_view kind) {
  const int index = MeshKinds::IndexOf(kind);
  if (index < 0) throw std::invalid_argument("mesh: no mesh kind '" + std::string(kind) + "' is registered");
  SetSharedMesh(MeshKinds::Get(index));
  meshKind_ = index;
}

void SkinnedMeshRenderer::SetBones(std::vector<Ref<Transform>> bones) {
  if (mesh_ && !mesh_->bindPoses.empty() && bones.size() != mesh_->bindPoses.size())
    throw std::invalid_argument("bones: the mesh has " + std::to_string(mesh_->bindPoses.size()) +
                                " bind poses, got " + std::to_string(bones.size()) + " bones");
  bones_ = std::move(bones);
  dirty_ = true;
}

// Bakes the vertices into world space as the bones stand now and stores each bone's inverse matrix
// as its bind pose. While a bone has not moved, localToWorld * bindPose is the identity and its
// vertices stay where they were baked. Everything is built in locals, so a throw leaves the
// renderer as it was.
void SkinnedMeshRenderer::BuildFromParts(std::span<const SkinnedPart> parts) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "Skinned";
  std::vector<Ref<Transform>> bones;
  for (const auto& part : parts) {
    if (!part.mesh) throw std::invalid_argument("parts: a part without a mesh");
    if (!part.bone) throw std::invalid_argument("parts: a part without a bone");
    // Parts that share a bone share one entry and one bind pose.
    int boneIndex = -1;
    for (std::size_t i = 0; i < bones.size(); ++i)
      if (bones[i].Get() == part.bone) boneIndex = static_cast<int>(i);
    if (boneIndex < 0) {
      boneIndex = static_cast<int>(bones.size());
      bones.emplace_back(part.bone);
      mesh->bindPoses.push_back(glm::inverse(part.bone->localToWorldMatrix()));
    }
    // Bind space is world space at bind time.
    const Mat4 toBind = part.bone->localToWorldMatrix() * part.offset;
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1)
    // the normal (1, 1, 0) turns to (0.5, 1, 0) before it is normalised.
    const glm::mat3 toBindN = glm::transpose(glm::inverse(glm::mat3(toBind)));
    const auto base = static_cast<std::uint32_t>(mesh->positions.size());
    for (int v = 0; v < part.mesh->vertexCount(); ++v) {
      auto k = static_cast<std::size_t>(v);
      mesh->positions.push_back(Vec3(toBind * Vec4(part.mesh->positions[k], 1.f)));
      mesh->normals.push_back(math::SafeNormalize(toBindN * part.mesh->normals[k]));
      mesh->uvs.push_back(k < part.mesh->uvs.size() ? part.mesh->uvs[k] : Vec2(0.f));
      BoneWeight w;
      w.index[0] = boneIndex;
      mesh->boneWeights.push_back(w);
    }
    // Indices are shifted past the earlier parts' vertices: after a part of 24 vertices, index 3
    // of the next becomes 27.
    for (auto i : part.mesh->indices) mesh->indices.push_back(base + i);
  }
  mesh_ = std::move(mesh);
  meshKind_ = 0;
  weights_.clear();
  bones_ = std::move(bones);
  dirty_ = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= weights_.size())
    throw std::out_of_range("index: blend shape " + std::to_string(index) + " of " + std::to_string(weights_.size()));
  return weights_[static_cast<std::size_t>(index)];
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || static_cast<std::size_t>(index) >= weights_.size())
    throw std::out_of_range("index: blend shape " + std::to_string(index) + " of " + std::to_string(weights_.size()));
  weights_[static_cast<std::size_t>(index)] = weight;
}

bool SkinnedMeshRenderer::Skin() {
  if (!mesh_) return false;
  const Mesh& src = *mesh_;
  bool changed = dirty_ || skinnedFrom_ != &src || skinnedWeights_ != weights_;
  if (usesBones()) {
    boneVersions_.resize(bones_.size());
    // The loop runs on after a change is found, since a version left unstored would cause another
    // skinning next time. A missing bone counts as version 0.
    for (std::size_t i = 0; i < bones_.size(); ++i) {
      unsigned v = bones_[i] ? bones_[i]->version() : 0u;
      if (boneVersions_[i] != v) changed = true;
      boneVersions_[i] = v;
    }
  }
  if (!changed) return false;
  Mesh& out = *output_;
  const std::size_t n = src.positions.size();
  out.positions = src.positions;
  out.normals = src.normals;
  if (out.normals.size() != n) out.normals.assign(n, Vec3(0.f, 1.f, 0.f));
  if (out.uvs.size() != src.uvs.size() || skinnedFrom_ != &src) out.uvs = src.uvs;
  if (out.indices.size() != src.indices.size() || skinnedFrom_ != &src) {
    out.indices = src.indices;
    out.MarkChanged();
  }
  for (std::size_t s = 0; s < src.blendShapes.size() && s < weights_.size(); ++s) {
    // Weight 50 adds half of each delta. Shapes are added before the bones act, so the deltas are
    // in bind space.
    const float w = weights_[s] / 100.f;
    if (w == 0.f) continue;
    const BlendShape& shape = src.blendShapes[s];
    for (std::size_t i = 0; i < n && i < shape.deltaPositions.size(); ++i) out.positions[i] += shape.deltaPositions[i] * w;
    for (std::size_t i = 0; i < n && i < shape.deltaNormals.size(); ++i) out.normals[i] += shape.deltaNormals[i] * w;
  }
  if (usesBones() && src.boneWeights.size() == n) {
    // A missing bone, or one without a bind pose, keeps the identity and leaves its vertices in
    // bind space.
    std::vector<Mat4> skin(bones_.size(), Mat4(1.f));
    for (std::size_t b = 0; b < bones_.size() && b < src.bindPoses.size(); ++b)
      if (Transform* t = bones_[b].Get()) skin[b] = t->localToWorldMatrix() * src.bindPoses[b];
    for (std::size_t i = 0; i < n; ++i) {
      const BoneWeight& bw = src.boneWeights[i];
      Vec3 p(0.f), nn(0.f);
      for (int k = 0; k < 4; ++k) {
        // The index of a slot with zero weight is not looked up, so it may hold any value; a used
        // index outside the bones makes at() throw.
        if (bw.weight[k] == 0.f) continue;
        const Mat4& m = skin.at(static_cast<std::size_t>(bw.index[k]));
        p += Vec3(m * Vec4(out.positions[i], 1.f)) * bw.weight[k];
        nn += glm::mat3(m) * out.normals[i] * bw.weight[k];
      }
      out.positions[i] = p;
      out.normals[i] = math::SafeNormalize(nn);
    }
  }
  out.SetDynamic(true);
  out.MarkVerticesChanged();
  skinnedFrom_ = &src;
  skinnedWeights_ = weights_;
  dirty_ = false;
  return true;
}

Vec3 SkinnedMeshRenderer::sortPosition() const {
  // Vertices skinned by bones are in world space, so this object's own position need not be near
  // them; the first bone stands in.
  if (usesBones() && bones_.front()) return bones_.front()->position();
  return transform().position();
}

void SkinnedMeshRenderer::Draw(GraphicsState& state) {
  if (!mesh_) return;
  Skin();
  // With bones the vertices are in world space already; this object's matrix would move them a
  // second time.
  DrawLitMesh(state, *output_, drawMaterial(), usesBones() ? Mat4(1.f) : transform().localToWorldMatrix());
}

void SkinnedPartSpec::VisitFields(FieldVisitor& v) {
  v.Field("bone", bone);
  v.Field("mesh", mesh);
  v.Field("position", position);
  v.Field("rotation", rotation);
  v.Field("scale", scale);
}

void SkinnedMeshRenderer::BuildFromPartSpecs() {
  std::vector<SkinnedPart> parts;
  parts.reserve(partSpecs_.size());
  for (std::size_t i = 0; i < partSpecs_.size(); ++i) {
    const SkinnedPartSpec& spec = partSpecs_[i];
    Transform* bone = spec.bone.Get();
    if (!bone || spec.mesh == PrimitiveMesh::None) {
      Log::Error("[SkinnedMeshRenderer]: " + gameObject().GetName() + ": part " + std::to_string(i) + " has no " +
                 (bone ? "mesh" : "bone") + "; it is left out.");
      continue;
    }
    // Scale applies first, then rotation, then translation: (1, 0, 0) with scale 2, a quarter turn
    // about z and position (0, 0, 5) ends at (0, 2, 5).
    Mat4 offset = glm::translate(Mat4(1.f), spec.position) * glm::mat4_cast(spec.rotation) *
                  glm::scale(Mat4(1.f), spec.scale);
    parts.push_back(SkinnedPart{Mesh::Primitive(spec.mesh), bone, offset});
  }
  BuildFromParts(parts);
}

void SkinnedMeshRenderer::OnCreate() {
  Renderer::OnCreate();
  // Parts win over a mesh, bones and weights read from fields, since building replaces all three.
  if (!partSpecs_.empty()) BuildFromPartSpecs();
}

void SkinnedMeshRenderer::VisitFields(FieldVisitor& v) {
  Renderer::VisitFields(v);
  v.VisitEnum("mesh", meshKind_, MeshKinds::Names());
  v.Field("parts", partSpecs_);
  v.Field("bones", bones_);
  // Read into a copy, since SetSharedMesh below resets weights_ to the new mesh's count; values
  // beyond that count are dropped.
  std::vector<float> weights = weights_;
  v.Field("blendShapeWeights", weights);
  if (v.IsLoading()) {
    const int kind = meshKind_;
    SetSharedMesh(MeshKinds::Get(kind));
    meshKind_ = kind;
    for (std::size_t i = 0; i < weights.size() && i < weights_.size(); ++i) weights_[i] = weights[i];
    // Loaded bones that do not fit the bind poses are dropped, where SetBones would throw; the
    // mesh then draws without bones.
    if (mesh_ && !mesh_->bindPoses.empty() && bones_.size() != mesh_->bindPoses.size()) bones_.clear();
  }
}

}  // namespace engine

#pragma once
// Triangle mesh data on the CPU (positions, normals, uvs, indices; optionally bone weights, bind poses and
// blend shapes) and its GPU copy, uploaded on the first draw and again after MarkChanged().
//
// Winding: seen from outside, cross(b - a, c - a) points along the outward normal (clockwise on screen in
// our left-handed view), which is what the renderer culls by.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/enum_traits.hpp"
#include "engine/core/bounds.hpp"
#include "engine/core/math.hpp"
#include "engine/render/gl_object.hpp"

namespace engine {

ENGINE_ENUM(PrimitiveMesh, None, Box, Sphere, Capsule, Cylinder, Plane, Quad)

struct BoneWeight {
  int index[4] = {0, 0, 0, 0};
  float weight[4] = {1.f, 0.f, 0.f, 0.f};
};

struct BlendShape {
  std::string name;
  std::vector<Vec3> deltaPositions;  // one per vertex, at full weight (100)
  std::vector<Vec3> deltaNormals;    // empty or one per vertex
};

class Mesh {
 public:
  Mesh() = default;
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<std::uint32_t> indices;
  std::vector<BoneWeight> boneWeights;  // empty, or one per vertex
  std::vector<Mat4> bindPoses;          // world-to-bone at bind time, one per bone
  std::vector<BlendShape> blendShapes;

  int vertexCount() const { return static_cast<int>(positions.size()); }
  int blendShapeCount() const { return static_cast<int>(blendShapes.size()); }
  // -1 when absent.
  int GetBlendShapeIndex(std::string_view shapeName) const;
  Bounds bounds() const;
  void RecalculateNormals();
  // A deep copy of the CPU data (skinned renderers keep one as their output).
  std::unique_ptr<Mesh> Clone() const;

  // After editing the arrays; the next draw uploads again. Meshes edited every frame (skinned output)
  // set dynamic so the buffer is streamed, and mark only their vertices when the triangles stay as they
  // are, which spares the index upload.
  void MarkChanged() { dirty_ = indicesDirty_ = true; }
  void MarkVerticesChanged() { dirty_ = true; }
  void SetDynamic(bool dynamic) { dynamic_ = dynamic; }
  // Checks array sizes and index range; throws std::invalid_argument naming the array.
  void Validate() const;

  // Binds the vertex array (uploading first if needed) and draws every triangle.
  void Draw() const;

  // Primitives, shared (generated once). Unit sized: box 1 x 1 x 1, sphere diameter 1, capsule height 2
  // and radius 0.5, cylinder height 2 and radius 0.5 (as authored rigs expect), plane 10 x 10 facing +Y,
  // quad 1 x 1 facing -Z (towards a camera looking along +Z). Content names these and the meshes the
  // layers above register by kind (MeshKinds).
  static const std::shared_ptr<Mesh>& Primitive(PrimitiveMesh kind);

 private:
  void Upload() const;
  mutable GlObject vao_, vbo_, ebo_;
  mutable bool dirty_ = true;
  mutable bool indicesDirty_ = true;
  mutable std::size_t uploadedVertices_ = 0, uploadedIndices_ = 0;
  bool dynamic_ = false;
};

}  // namespace engine

/*
 * Keeps mesh data in CPU arrays and mirrors it to GL buffers on demand. Draw calls Upload, which
 * creates the GL objects on first use and afterwards resends data only when a dirty flag is set.
 * Code that changes the arrays must therefore mark them dirty, as RecalculateNormals does.
 * Validate checks the array sizes and index ranges that the other methods rely on without
 * checking.
 */
#include "engine/render/mesh.hpp"

#include <epoxy/gl.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "engine/render/mesh_factory.hpp"

namespace engine {

// The first shape with a matching name wins; -1 means there is none.
int Mesh::GetBlendShapeIndex(std::string_view shapeName) const {
  for (std::size_t i = 0; i < blendShapes.size(); ++i)
    if (blendShapes[i].name == shapeName) return static_cast<int>(i);
  return -1;
}

Bounds Mesh::bounds() const {
  if (positions.empty()) return {};
  // Starts from a real vertex, so a mesh far from the origin doesn't get bounds stretched to
  // include it.
  Vec3 lo = positions[0], hi = positions[0];
  for (const auto& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0.f));
  // Indices must be in range; leftover indices that don't complete a triangle are ignored.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec3& a = positions[indices[i]];
    const Vec3& b = positions[indices[i + 1]];
    const Vec3& c = positions[indices[i + 2]];
    // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
    // larger faces pull shared normals harder. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
    Vec3 n = glm::cross(b - a, c - a);
    normals[indices[i]] += n;
    normals[indices[i + 1]] += n;
    normals[indices[i + 2]] += n;
  }
  for (auto& n : normals) n = math::SafeNormalize(n);
  dirty_ = true;
}

// Copies the CPU data but no GL objects, so the clone creates and fills its own buffers when first
// drawn.
std::unique_ptr<Mesh> Mesh::Clone() const {
  auto m = std::make_unique<Mesh>();
  m->name = name;
  m->positions = positions;
  m->normals = normals;
  m->uvs = uvs;
  m->indices = indices;
  m->boneWeights = boneWeights;
  m->bindPoses = bindPoses;
  m->blendShapes = blendShapes;
  m->dynamic_ = dynamic_;
  return m;
}

// Normals, uvs and bone weights may be empty, but a blend shape needs a delta for every vertex.
void Mesh::Validate() const {
  const std::size_t n = positions.size();
  if (!normals.empty() && normals.size() != n) throw std::invalid_argument("normals: one per vertex expected");
  if (!uvs.empty() && uvs.size() != n) throw std::invalid_argument("uvs: one per vertex expected");
  if (!boneWeights.empty() && boneWeights.size() != n)
    throw std::invalid_argument("boneWeights: one per vertex expected");
  if (indices.size() % 3 != 0) throw std::invalid_argument("indices: a multiple of 3 expected");
  for (auto i : indices)
    if (i >= n) throw std::invalid_argument("indices: " + std::to_string(i) + " is past the last vertex");
  for (const auto& s : blendShapes)
    if (s.deltaPositions.size() != n)
      throw std::invalid_argument("blendShapes: '" + s.name + "' needs one delta per vertex");
}

void Mesh::Upload() const {
  if (!vao_.valid()) {
    vao_ = GlObject::Make(GlKind::VertexArray);
    vbo_ = GlObject::Make(GlKind::Buffer);
    ebo_ = GlObject::Make(GlKind::Buffer);
    // New buffers are empty, so both kinds of data must be sent whatever the flags said.
    dirty_ = indicesDirty_ = true;
    uploadedVertices_ = uploadedIndices_ = 0;
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
    // The vertex array records this binding, so binding it again later also restores the index
    // buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_.id());
    // Eight floats, 32 bytes, per vertex: position at byte 0, normal at 12, uv at 24. The
    // interleaving loop below must keep the same layout.
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  } else {
    glBindVertexArray(vao_.id());
  }
  // The vertex array stays bound on return, which Draw depends on.
  if (!dirty_ && !indicesDirty_) return;
  const std::size_t n = positions.size();
  std::vector<float> interleaved(n * 8);
  for (std::size_t i = 0; i < n; ++i) {
    float* v = &interleaved[i * 8];
    v[0] = positions[i].x, v[1] = positions[i].y, v[2] = positions[i].z;
    // Vertices without a normal point up, and those without a uv get (0, 0).
    Vec3 nn = i < normals.size() ? normals[i] : Vec3(0.f, 1.f, 0.f);
    v[3] = nn.x, v[4] = nn.y, v[5] = nn.z;
    Vec2 uv = i < uvs.size() ? uvs[i] : Vec2(0.f);
    v[6] = uv.x, v[7] = uv.y;
  }
  const GLenum usage = dynamic_ ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  // Needed each time, because the vertex array does not record the GL_ARRAY_BUFFER binding.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.id());
  // A dynamic mesh with an unchanged vertex count rewrites its existing storage; otherwise the
  // buffer is allocated anew at the right size.
  if (dynamic_ && uploadedVertices_ == n)
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data());
  else
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(), usage);
  if (indicesDirty_ || uploadedIndices_ != indices.size())
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
  uploadedVertices_ = n;
  uploadedIndices_ = indices.size();
  dirty_ = indicesDirty_ = false;
}

void Mesh::Draw() const {
  // Returns before Upload, so an empty mesh creates no GL objects.
  if (indices.empty()) return;
  Upload();
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
}

// Builds each primitive on first request and hands the same mesh to every caller, so editing one
// changes it for all; Clone gives a private copy.
const std::shared_ptr<Mesh>& Mesh::Primitive(PrimitiveMesh kind) {
  // Never resized after creation, so returned references stay valid. The enum value is the index.
  static std::vector<std::shared_ptr<Mesh>> cache(EnumNames<PrimitiveMesh>().size());
  auto& slot = cache.at(static_cast<std::size_t>(kind));
  if (!slot) {
    switch (kind) {
      case PrimitiveMesh::None: slot = std::make_shared<Mesh>(); break;
      case PrimitiveMesh::Box: slot = MeshFactory::Box(Vec3(1.f)); break;
      case PrimitiveMesh::Sphere: slot = MeshFactory::Sphere(0.5f, 24, 16); break;
      case PrimitiveMesh::Capsule: slot = MeshFactory::Capsule(0.5f, 2.f, 24, 8); break;
      case PrimitiveMesh::Cylinder: slot = MeshFactory::Cylinder(0.5f, 2.f, 24); break;
      case PrimitiveMesh::Plane: slot = MeshFactory::Plane(10.f, 10); break;
      case PrimitiveMesh::Quad: slot = MeshFactory::Quad(); break;
    }
  }
  return slot;
}

}  // namespace engine

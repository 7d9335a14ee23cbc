#include "engine/render/mesh.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/mesh_factory.hpp"
#include "tests/engine/render/gl_test_context.hpp"
#include "tests/engine/render/winding.hpp"

namespace engine {
namespace {

// Each row: a primitive and whether it is convex around its centre (so every face must point away).
struct Row {
  PrimitiveMesh kind;
  bool convex;
};

TEST(MeshTest, PrimitivesAreValidAndWoundOutward) {
  for (Row row : {Row{PrimitiveMesh::Box, true}, Row{PrimitiveMesh::Sphere, true}, Row{PrimitiveMesh::Capsule, true},
                  Row{PrimitiveMesh::Cylinder, true}, Row{PrimitiveMesh::Plane, false}, Row{PrimitiveMesh::Quad, false}}) {
    const Mesh& m = *Mesh::Primitive(row.kind);
    SCOPED_TRACE(std::string(EnumName(row.kind)));
    EXPECT_NO_THROW(m.Validate());
    ASSERT_GT(m.indices.size(), 0u);
    EXPECT_EQ(testing::FacesWoundInward(m, row.convex), 0);
  }
  EXPECT_EQ(Mesh::Primitive(PrimitiveMesh::Box)->bounds().extents, Vec3(0.5f));
  EXPECT_NEAR(Mesh::Primitive(PrimitiveMesh::Capsule)->bounds().extents.y, 1.f, 1e-5f);
  EXPECT_EQ(Mesh::Primitive(PrimitiveMesh::Quad)->normals[0], Vec3(0, 0, -1));
}

TEST(MeshTest, ValidateNamesTheBrokenArray) {
  Mesh m;
  m.positions = {Vec3(0), Vec3(1), Vec3(2)};
  m.indices = {0, 1, 3};
  try {
    m.Validate();
    FAIL() << "expected an error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("indices"), std::string::npos);
  }
  m.indices = {0, 1, 2};
  m.uvs = {Vec2(0)};
  EXPECT_THROW(m.Validate(), std::invalid_argument);
}

// What the GPU holds as the mesh's triangles: its vertex array (bound by the draw) owns the index buffer.
std::vector<std::uint32_t> UploadedIndices(const Mesh& m) {
  m.Draw();
  std::vector<std::uint32_t> got(m.indices.size(), 99u);
  glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(got.size() * sizeof(std::uint32_t)),
                     got.data());
  glBindVertexArray(0);
  return got;
}

TEST(MeshTest, EditedIndicesOfTheSameCountReachTheGpu) {
  REQUIRE_GL_CONTEXT();
  for (bool dynamic : {false, true}) {
    SCOPED_TRACE(dynamic ? "dynamic" : "static");
    Mesh m;
    m.positions = {Vec3(0.f), Vec3(1.f, 0.f, 0.f), Vec3(0.f, 1.f, 0.f), Vec3(1.f, 1.f, 0.f)};
    m.indices = {0, 1, 2};
    m.SetDynamic(dynamic);
    EXPECT_EQ(UploadedIndices(m), m.indices);
    m.indices = {1, 3, 2};
    m.MarkChanged();
    EXPECT_EQ(UploadedIndices(m), m.indices);
    // Vertices alone edited: the triangles stay as they are.
    m.positions[3] = Vec3(2.f, 2.f, 0.f);
    m.MarkVerticesChanged();
    EXPECT_EQ(UploadedIndices(m), (std::vector<std::uint32_t>{1, 3, 2}));
  }
}

}  // namespace
}  // namespace engine

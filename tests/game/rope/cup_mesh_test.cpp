/*
 * Checks the cup mesh that is made in code: its validity and winding, its one blend shape, and its
 * registration as a mesh kind that content can name.
 */
#include "game/rope/cup_mesh.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/render/mesh_kinds.hpp"
#include "tests/engine/render/winding.hpp"

namespace gametest {
namespace {

using engine::Mesh;
using engine::Vec2;
using engine::Vec3;
using game::CupMesh;

TEST(CupMeshTest, IsValidAndWoundLikeItsNormals) {
  const auto cup = CupMesh::Make(0.5f, 0.4f, 24, 6);
  EXPECT_NO_THROW(cup->Validate());
  ASSERT_GT(cup->indices.size(), 0u);
  EXPECT_EQ(engine::testing::FacesWoundInward(*cup, false), 0);
  // The third argument is refused at 2 and the fourth at 1, with an exception rather than a
  // degenerate mesh.
  EXPECT_THROW(CupMesh::Make(0.5f, 0.4f, 2, 6), std::invalid_argument);
  EXPECT_THROW(CupMesh::Make(0.5f, 0.4f, 24, 1), std::invalid_argument);
}

TEST(CupMeshTest, HasOneBlendShapeThatClosesTheRim) {
  const auto made = CupMesh::Make(0.5f, 0.4f, 24, 6);
  const Mesh& cup = *made;
  ASSERT_EQ(cup.blendShapeCount(), 1);
  EXPECT_EQ(cup.GetBlendShapeIndex("Closed"), 0);
  EXPECT_EQ(cup.GetBlendShapeIndex("Open"), -1);
  // The rim (the widest vertex) moves in to under half its radius and forward.
  std::size_t rim = 0;
  // Converting to Vec2 drops z, so the width is measured from the z axis. Among equally wide
  // vertices the first is kept.
  for (std::size_t i = 0; i < cup.positions.size(); ++i)
    if (glm::length(Vec2(cup.positions[i])) > glm::length(Vec2(cup.positions[rim]))) rim = i;
  // Blend shapes store offsets, so adding the offset to the base position gives the vertex with
  // the shape fully applied.
  const Vec3 before = cup.positions[rim], after = before + cup.blendShapes[0].deltaPositions[rim];
  EXPECT_LT(glm::length(Vec2(after)), glm::length(Vec2(before)) * 0.5f);
  EXPECT_GT(after.z, before.z);
}

// Content names it: the game registers the kind "Cup" at its own size.
TEST(CupMeshTest, IsTheMeshKindCup) {
  const int kind = engine::MeshKinds::IndexOf(CupMesh::kKind);
  ASSERT_GE(kind, 0);
  const Mesh& shared = *engine::MeshKinds::Get(kind);
  const auto made = CupMesh::Make(0.5f, 0.4f, 24, 6);
  // Positions are compared exactly, so the registered cup must be built with these same four
  // arguments.
  EXPECT_EQ(shared.positions, made->positions);
  EXPECT_EQ(shared.GetBlendShapeIndex("Closed"), 0);
}

}  // namespace
}  // namespace gametest

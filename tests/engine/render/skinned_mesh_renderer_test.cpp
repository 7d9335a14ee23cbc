/*
 * Checks how skinned vertices are computed from blend shape weights and from bones, for rigs built
 * in code and for rigs loaded from a prefab. Each test changes a weight or a bone, calls Skin and
 * then reads skinnedMesh, because the positions are refreshed by that call. Skin's return value
 * tells whether there was anything to do. Parts are laid out in the vertex array in the order
 * given, so a part is found by the vertex counts of those before it.
 */
#include "engine/render/skinned_mesh_renderer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "engine/content/asset_database.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/mesh_factory.hpp"
#include "tests/engine/content/content_fixture.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class SkinnedMeshRendererTest : public testing::EngineTest {};

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightMovesVerticesInProportionEvenPastTheRange) {
  // A quad whose one blend shape pushes each corner out by its own amount.
  std::shared_ptr<Mesh> quad = MeshFactory::Quad();
  BlendShape push;
  push.name = "Push";
  // One delta per vertex, each with a different x, so a delta applied to the wrong vertex shows
  // up.
  for (std::size_t i = 0; i < quad->positions.size(); ++i)
    push.deltaPositions.push_back(Vec3(0.1f * static_cast<float>(i), 0.f, 0.3f));
  quad->blendShapes.push_back(std::move(push));
  auto& r = engine().CreateObject("Tip").AddComponent<SkinnedMeshRenderer>();
  r.SetSharedMesh(quad);
  const Mesh& src = *r.sharedMesh();
  const Vec3 delta = src.blendShapes[0].deltaPositions.back();
  ASSERT_GT(glm::length(delta), 0.01f);
  EXPECT_EQ(r.GetBlendShapeWeight(0), 0.f);
  struct Row {
    float weight;
  };
  // Weights are percentages and are not clamped: 50 adds half of the delta, and -50 moves the
  // corner half of it the other way.
  for (Row row : {Row{0.f}, Row{100.f}, Row{50.f}, Row{-50.f}}) {
    r.SetBlendShapeWeight(0, row.weight);
    r.Skin();
    Vec3 got = r.skinnedMesh().positions.back();
    Vec3 want = src.positions.back() + delta * (row.weight / 100.f);
    EXPECT_NEAR(glm::length(got - want), 0.f, 1e-5f) << row.weight;
  }
  // The quad has one shape, so only index 0 is valid. The refused calls must not mark the renderer
  // as changed either, or the last Skin would return true.
  EXPECT_THROW(r.SetBlendShapeWeight(1, 10.f), std::out_of_range);
  EXPECT_THROW(r.GetBlendShapeWeight(-1), std::out_of_range);
  // Nothing changed: no work.
  EXPECT_FALSE(r.Skin());
}

TEST_F(SkinnedMeshRendererTest, PartsFollowTheirBones) {
  auto& rig = engine().CreateObject("Rig");
  auto& hips = rig.CreateChild("Hips");
  auto& arm = hips.CreateChild("Arm");
  // The arm is a child of the hips, so its own offset moves one box while a move of the hips
  // reaches both.
  arm.transform().SetLocalPosition(Vec3(1.f, 0.f, 0.f));
  auto& r = rig.AddComponent<SkinnedMeshRenderer>();
  SkinnedPart parts[] = {{Mesh::Primitive(PrimitiveMesh::Box), &hips.transform(), Mat4(1.f)},
                         {Mesh::Primitive(PrimitiveMesh::Box), &arm.transform(), Mat4(1.f)}};
  r.BuildFromParts(parts);
  ASSERT_EQ(r.bones().size(), 2u);
  r.Skin();
  const int perBox = Mesh::Primitive(PrimitiveMesh::Box)->vertexCount();
  // The hips' box fills indices 0 to perBox - 1, so this is the first vertex of the arm's box.
  // Both vertices are copied, since later Skin calls rewrite the positions.
  const Vec3 armVertex = r.skinnedMesh().positions[static_cast<std::size_t>(perBox)];
  const Vec3 hipVertex = r.skinnedMesh().positions[0];
  // Moving the arm moves only its part; turning the hips carries both.
  arm.transform().SetLocalPosition(Vec3(1.f, 2.f, 0.f));
  EXPECT_TRUE(r.Skin());
  EXPECT_NEAR(glm::length(r.skinnedMesh().positions[static_cast<std::size_t>(perBox)] - (armVertex + Vec3(0, 2, 0))), 0.f, 1e-5f);
  EXPECT_NEAR(glm::length(r.skinnedMesh().positions[0] - hipVertex), 0.f, 1e-5f);
  // The arm keeps its earlier lift of 2 along y and inherits 5 along z, hence the expected offset
  // of (0, 2, 5).
  hips.transform().SetLocalPosition(Vec3(0.f, 0.f, 5.f));
  r.Skin();
  EXPECT_NEAR(glm::length(r.skinnedMesh().positions[0] - (hipVertex + Vec3(0, 0, 5))), 0.f, 1e-5f);
  EXPECT_NEAR(glm::length(r.skinnedMesh().positions[static_cast<std::size_t>(perBox)] - (armVertex + Vec3(0, 2, 5))), 0.f,
              1e-5f);
}

TEST_F(SkinnedMeshRendererTest, PartsFromContentAreBuiltAtCreationPlacedInTheirBonesAndFollowThem) {
  testing::TempDir dir;
  dir.Write("rig.prefab.json", R"({
    "name": "Rig",
    "children": [
      {"name": "Hips", "transform": {"position": [0, 1, 0]}, "children": [
        {"name": "Head", "transform": {"position": [0, 0.5, 0]}}]},
      {"name": "Body", "components": [{"type": "SkinnedMeshRenderer", "parts": [
        {"bone": "Hips", "mesh": "Box", "scale": [2, 1, 1]},
        {"bone": "Hips/Head", "mesh": "Sphere", "position": [0, 0.25, 0], "scale": [0.5, 0.5, 0.5]},
        {"bone": null, "mesh": "Box"}
      ]}]}
    ]})");
  AssetDatabase assets(dir.path());
  auto rig = assets.Load<Template>("rig.prefab.json");
  SceneObject& root = Instantiate(*rig);
  auto* r = root.GetChild(1).GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(r, nullptr);
  // Three parts are listed, but the one with a null bone is dropped and logged under its
  // zero-based index, 2. The other two must still be built.
  ASSERT_EQ(r->bones().size(), 2u);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "[SkinnedMeshRenderer]: Body: part 2 has no bone; it is left out."));
  r->Skin();
  const Mesh& skinned = r->skinnedMesh();
  const auto perBox = static_cast<std::size_t>(Mesh::Primitive(PrimitiveMesh::Box)->vertexCount());
  ASSERT_EQ(skinned.positions.size(), perBox + static_cast<std::size_t>(Mesh::Primitive(PrimitiveMesh::Sphere)->vertexCount()));
  // The box: scaled twice along x around the hips; the sphere: half size, a quarter metre above the head.
  float maxX = 0.f;
  // The box is 0.5 wide on each side of its centre, so the scale of 2 puts its far side at 0.5 * 2
  // = 1.
  for (std::size_t i = 0; i < perBox; ++i) maxX = std::max(maxX, skinned.positions[i].x);
  EXPECT_NEAR(maxX, 1.f, 1e-5f);
  // The middle of a part's bounds.
  auto middle = [perBox](const Mesh& m) {
    Vec3 lo(1e9f), hi(-1e9f);
    // Runs to the end of the array, which is right only while the sphere is the last part built.
    for (std::size_t i = perBox; i < m.positions.size(); ++i) {
      lo = glm::min(lo, m.positions[i]);
      hi = glm::max(hi, m.positions[i]);
    }
    return (lo + hi) * 0.5f;
  };
  // The hips at 1, the head 0.5 above them and the part's own 0.25 add up to a height of 1.75.
  EXPECT_NEAR(glm::length(middle(skinned) - Vec3(0.f, 1.75f, 0.f)), 0.f, 1e-4f);
  // Moving the head carries only its part.
  root.GetChild(0).GetChild(0).transform().SetLocalPosition(Vec3(0.f, 0.5f, 1.f));
  EXPECT_TRUE(r->Skin());
  EXPECT_NEAR(glm::length(middle(r->skinnedMesh()) - Vec3(0.f, 1.75f, 1.f)), 0.f, 1e-4f);
}

}  // namespace
}  // namespace engine

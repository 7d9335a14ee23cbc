/*
 * Checks the named mesh registry and the two renderers that resolve names through it. A kind
 * registered during static initialisation is listed behind the primitives, and its factory runs
 * when a renderer first asks for it. The resulting mesh is then shared by the plain and the
 * skinned renderer. Refused names, missing factories and out-of-range indices must throw and leave
 * both the registry and the renderers as they were.
 */
#include "engine/render/mesh_kinds.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/scene_object.hpp"
#include "engine/render/mesh_factory.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/refusal.hpp"

namespace engine {
namespace {

// A kind of this program's own, as a game registers its special shapes.
int g_wedgesBuilt = 0;
// The lambda runs during static initialisation, so "Wedge" is known before the tests start.
// Register refuses a name that is taken, so this cannot move into a per-test SetUp.
const bool kWedgeRegistered = [] {
  MeshKinds::Register("Wedge", [] {
    ++g_wedgesBuilt;
    return MeshFactory::Box(Vec3(1.f, 0.5f, 2.f));
  });
  return true;
}();

class MeshKindsTest : public testing::EngineTest {};

TEST_F(MeshKindsTest, PrimitivesComeFirstThenRegisteredKindsEachBuiltOnceAndShared) {
  const auto names = MeshKinds::Names();
  const auto primitives = EnumNames<PrimitiveMesh>();
  ASSERT_EQ(names.size(), primitives.size() + 1);
  for (std::size_t i = 0; i < primitives.size(); ++i) EXPECT_EQ(names[i], primitives[i]);
  EXPECT_EQ(names.back(), "Wedge");
  EXPECT_EQ(MeshKinds::Get(static_cast<int>(PrimitiveMesh::Box)), Mesh::Primitive(PrimitiveMesh::Box));

  auto& a = engine().CreateObject("A").AddComponent<MeshRenderer>();
  auto& b = engine().CreateObject("B").AddComponent<SkinnedMeshRenderer>();
  // The counter lasts for the whole process and is not reset here, so no other test may build a
  // "Wedge" before this one.
  EXPECT_EQ(g_wedgesBuilt, 0) << "nothing is built before a renderer names it";
  a.SetMesh("Wedge");
  b.SetSharedMesh("Wedge");
  EXPECT_EQ(g_wedgesBuilt, 1);
  EXPECT_EQ(a.mesh(), b.sharedMesh());
  EXPECT_EQ(a.meshKind(), "Wedge");
  // Box takes full sizes while bounds hold half extents: a depth of 2 gives 1.
  EXPECT_NEAR(a.mesh()->bounds().extents.z, 1.f, 1e-5f);
  a.SetMesh(PrimitiveMesh::Sphere);
  EXPECT_EQ(a.meshKind(), "Sphere");
  a.SetMesh(MeshFactory::Quad());
  EXPECT_EQ(a.meshKind(), "None") << "a mesh set directly is no kind";
}

TEST_F(MeshKindsTest, UnknownOrTakenKindsAreRefusedAndChangeNothing) {
  auto& r = engine().CreateObject("A").AddComponent<MeshRenderer>();
  r.SetMesh(PrimitiveMesh::Box);
  const char* unknown = "mesh: no mesh kind 'Nothing' is registered";
  testing::ExpectThrowsWithText<std::invalid_argument>([&] { r.SetMesh("Nothing"); }, unknown);
  auto& skinned = r.gameObject().AddComponent<SkinnedMeshRenderer>();
  testing::ExpectThrowsWithText<std::invalid_argument>([&] { skinned.SetSharedMesh("Nothing"); }, unknown);
  EXPECT_EQ(r.meshKind(), "Box");
  EXPECT_EQ(r.mesh(), Mesh::Primitive(PrimitiveMesh::Box));

  const std::size_t kinds = MeshKinds::Names().size();
  struct Row {
    const char* why;
    const char* name;
    bool factory;
    const char* message;
  };
  for (const Row& row : {
           Row{"an empty name", "", true, "name: a mesh kind's name is not empty"},
           Row{"a primitive's name", "Box", true, "name: the mesh kind 'Box' is taken"},
           Row{"a registered kind's name", "Wedge", true, "name: the mesh kind 'Wedge' is taken"},
           Row{"no factory", "Blob", false, "factory: the mesh kind 'Blob' needs one"},
       }) {
    SCOPED_TRACE(row.why);
    // Stays empty for the "no factory" row, whose name is free, so that only the missing factory
    // can be refused.
    MeshKinds::Factory factory;
    if (row.factory) factory = [] { return MeshFactory::Quad(); };
    testing::ExpectThrowsWithText<std::invalid_argument>([&] { MeshKinds::Register(row.name, factory); }, row.message);
  }
  EXPECT_EQ(MeshKinds::Names().size(), kinds);
  // Valid indices run from 0 to kinds - 1, so the count itself is the first one past the end.
  EXPECT_THROW(MeshKinds::Get(static_cast<int>(kinds)), std::out_of_range);
  EXPECT_THROW(MeshKinds::Get(-1), std::out_of_range);
}

}  // namespace
}  // namespace engine

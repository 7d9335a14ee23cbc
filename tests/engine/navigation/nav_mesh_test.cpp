/*
 * Checks that NavMesh::Build rejects unusable settings with one error naming the field, and
 * accepts the lower edge values of agent radius and climb. A table drives one build per bad value
 * on the same small floor, and the valid build comes last so that no current mesh exists during
 * the refusals.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "engine/physics/box_collider.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

class NavMeshBuildTest : public EngineTest {
 protected:
  // The floor box is 1 m thick and centred at -0.5, so its top lies at y = 0. Nothing is built
  // here.
  void SetUp() override {
    level_ = &engine().CreateObject("Level");
    SceneObject& floor = level_->CreateChild("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
  }
  SceneObject* level_ = nullptr;
};

TEST_F(NavMeshBuildTest, SettingsRecastCannotUseAreRefusedNamingTheField) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A pointer to member lets one loop set whichever field the row names.
  struct Case {
    float NavMeshBuildSettings::*field;
    float value;
    const char* named;
  };
  // NaN fails every ordered comparison, so a plain "value <= 0" test would let it through. For the
  // tiny cell size, 20 m / 1e-6 is 2e7 cells a side.
  const Case cases[] = {
      {&NavMeshBuildSettings::cellSize, 0.f, "cellSize"},
      {&NavMeshBuildSettings::cellSize, -0.2f, "cellSize"},
      {&NavMeshBuildSettings::cellSize, nan, "cellSize"},
      {&NavMeshBuildSettings::cellSize, 1e-6f, "cellSize"},  // a grid of 4e14 cells
      {&NavMeshBuildSettings::cellHeight, 0.f, "cellHeight"},
      {&NavMeshBuildSettings::cellHeight, inf, "cellHeight"},
      {&NavMeshBuildSettings::agentHeight, 0.f, "agentHeight"},
      {&NavMeshBuildSettings::agentRadius, -0.1f, "agentRadius"},
      {&NavMeshBuildSettings::agentRadius, nan, "agentRadius"},
      {&NavMeshBuildSettings::agentMaxClimb, -1.f, "agentMaxClimb"},
      {&NavMeshBuildSettings::agentMaxSlope, -5.f, "agentMaxSlope"},
      {&NavMeshBuildSettings::agentMaxSlope, 90.f, "agentMaxSlope"},
      {&NavMeshBuildSettings::minRegionArea, -inf, "minRegionArea"},
  };
  for (const Case& c : cases) {
    // Fresh defaults for each row, so only the named field is bad.
    NavMeshBuildSettings s;
    s.*c.field = c.value;
    SCOPED_TRACE(std::string(c.named) + " = " + std::to_string(c.value));
    log().Clear();
    EXPECT_FALSE(NavMesh::Build(*level_, s));
    const std::vector<std::string> errors = log().Lines(LogLevel::Error);
    // Stops the test here if the count is wrong, since front() on an empty vector is undefined.
    ASSERT_EQ(errors.size(), 1u);
    const std::string expected = std::string("NavMesh: cannot build the navigation mesh of 'Level': ") + c.named;
    // rfind from position 0 can only match at the start, making this a prefix check that leaves
    // the rest of the message free.
    EXPECT_EQ(errors.front().rfind(expected, 0), 0u) << errors.front();
    EXPECT_EQ(NavMesh::Current(), nullptr);
  }
  // The edges of the ranges are fine.
  NavMeshBuildSettings edge;
  edge.agentRadius = 0.f;
  edge.agentMaxClimb = 0.f;
  EXPECT_TRUE(NavMesh::Build(*level_, edge));
}

}  // namespace
}  // namespace engine::testing

/*
 * Loads component fields by name from a MapLoader's table and reads them back through the getters.
 * Each component gets its own loader, filled before VisitFields is called on it, and that call is
 * what moves the values across.
 */
#include <gtest/gtest.h>

#include "engine/animation/aim_constraint.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "tests/engine/physics/map_loader.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

class AnimatedFieldsTest : public EngineTest {};

TEST_F(AnimatedFieldsTest, AgentAnimatorAndConstraintFields) {
  SceneObject& o = engine().CreateObject("Enemy");
  auto& agent = o.AddComponent<NavMeshAgent>();
  MapLoader agentFields;
  agentFields.values = {{"speed", 2.f}, {"stoppingDistance", 0.3f}, {"autoBraking", false}, {"angularSpeed", 240.f}};
  agent.VisitFields(agentFields);
  EXPECT_FLOAT_EQ(agent.speed(), 2.f);
  EXPECT_FLOAT_EQ(agent.stoppingDistance(), 0.3f);
  EXPECT_FALSE(agent.autoBraking());
  EXPECT_FLOAT_EQ(agent.angularSpeed(), 240.f);
  // Not in the table, so the agent keeps its default: a field without a value is left as it was.
  EXPECT_FLOAT_EQ(agent.acceleration(), 8.f);

  auto& animator = o.AddComponent<Animator>();
  MapLoader animFields;
  // List elements are keyed by the field's name, a slash and the index, so "ikLayers/0" and
  // "ikLayers/1" together load {0, 1}.
  animFields.values = {{"rig", std::string("Probe")}, {"ikLayers/0", 0}, {"ikLayers/1", 1},
                       {"layerWeights/0", 1.f},      {"layerWeights/1", 0.5f}};
  animator.VisitFields(animFields);
  EXPECT_EQ(animator.rig(), "Probe");
  EXPECT_EQ(animator.ikLayers(), (std::vector<int>{0, 1}));
  EXPECT_FLOAT_EQ(animator.GetLayerWeight(1), 0.5f);

  SceneObject& target = engine().CreateObject("AimTarget");
  auto& aim = o.AddComponent<AimConstraint>();
  MapLoader aimFields;
  aimFields.values = {{"target", &target.transform()}, {"weight", 2.f}};
  aim.VisitFields(aimFields);
  EXPECT_EQ(aim.target(), &target.transform());
  EXPECT_FLOAT_EQ(aim.weight(), 1.f);  // clamped
}

}  // namespace
}  // namespace engine::testing

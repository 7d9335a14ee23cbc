/*
 * Loads box, body and joint fields from maps of named values by way of VisitFields, then reads
 * them back through the getters. The three components are added in turn to one object, each with a
 * loader of its own, and a further loader carries a value that must be refused.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/spring_joint.hpp"
#include "tests/engine/physics/map_loader.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

class PhysicsFieldsTest : public EngineTest {};

TEST_F(PhysicsFieldsTest, PhysicsComponentsLoadTheirFieldsThroughTheirSetters) {
  SceneObject& o = engine().CreateObject("Bone");
  auto& box = o.AddComponent<BoxCollider>();
  MapLoader boxFields;
  boxFields.values = {{"isTrigger", true}, {"center", Vec3(0, 1, 0)}, {"size", Vec3(2, 3, 4)}};
  box.VisitFields(boxFields);
  EXPECT_TRUE(box.isTrigger());
  EXPECT_EQ(box.center(), Vec3(0, 1, 0));
  EXPECT_EQ(box.size(), Vec3(2, 3, 4));
  // Half of the loaded depth 4: the new size has to reach the bounds, not just the getter.
  EXPECT_NEAR(box.bounds().extents.z, 2.f, 1e-5f);

  auto& rb = o.AddComponent<Rigidbody>();
  MapLoader rbFields;
  // The collision mode is given as text and must come back as the enum value of that name.
  rbFields.values = {{"mass", 3.f}, {"isKinematic", true}, {"useGravity", false},
                     {"drag", 1.f}, {"angularDrag", 0.5f}, {"collisionDetectionMode", std::string("ContinuousDynamic")}};
  rb.VisitFields(rbFields);
  EXPECT_FLOAT_EQ(rb.mass(), 3.f);
  EXPECT_TRUE(rb.isKinematic());
  EXPECT_FALSE(rb.useGravity());
  EXPECT_FLOAT_EQ(rb.drag(), 1.f);
  EXPECT_FLOAT_EQ(rb.angularDrag(), 0.5f);
  EXPECT_EQ(rb.collisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
  // Bad values are refused by name, as the setters refuse them.
  MapLoader bad;
  // Mass is the only entry, so the exception can be traced to the negative value.
  bad.values = {{"mass", -1.f}};
  EXPECT_THROW(rb.VisitFields(bad), std::invalid_argument);

  SceneObject& parent = engine().CreateObject("Parent");
  auto& parentBody = parent.AddComponent<Rigidbody>();
  // The joint goes on the object that already has the Rigidbody loaded above.
  auto& joint = o.AddComponent<CharacterJoint>();
  MapLoader jointFields;
  // The connected body is passed as a pointer, and the check below expects that same object back.
  // swing2Limit is left out on purpose to test a missing name.
  jointFields.values = {{"connectedBody", &parentBody}, {"anchor", Vec3(0, -0.2f, 0)},
                        {"enableProjection", true},     {"swing1Limit", 25.f},
                        {"projectionDistance", 0.05f}};
  joint.VisitFields(jointFields);
  EXPECT_EQ(joint.connectedBody(), &parentBody);
  EXPECT_EQ(joint.anchor(), Vec3(0, -0.2f, 0));
  EXPECT_TRUE(joint.enableProjection());
  EXPECT_FLOAT_EQ(joint.swing1Limit(), 25.f);
  EXPECT_FLOAT_EQ(joint.projectionDistance(), 0.05f);
  EXPECT_FLOAT_EQ(joint.swing2Limit(), 40.f);  // absent: default kept
}

}  // namespace
}  // namespace engine::testing

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animator.hpp"
#include "engine/animation/humanoid_bones.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

using engine::Animator;
using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::CharacterJoint;
using engine::CollisionDetectionMode;
using engine::HumanBone;
using engine::HumanBoneName;
using engine::Physics;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec3;

// A character whose gun arm is a kinematic bone body: animation moves it, casts see it where the pose put
// it, and once the animator is off and the body simulated it falls like a ragdoll limb.
class RagdollPoseTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    SceneObject& floor = engine().CreateObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({10, 1, 10});

    root_ = &engine().CreateObject("Enemy");
    auto child = [](SceneObject& parent, HumanBone b, const Vec3& local) -> SceneObject& {
      SceneObject& o = parent.CreateChild(std::string(HumanBoneName(b)));
      o.transform().SetLocalPosition(local);
      return o;
    };
    SceneObject& hips = child(*root_, HumanBone::Hips, {0, 1, 0});
    SceneObject& chest = child(hips, HumanBone::Chest, {0, 0.4f, 0});
    SceneObject& chestBody = chest;
    auto& chestCollider = chestBody.AddComponent<BoxCollider>();
    chestCollider.SetSize({0.4f, 0.5f, 0.2f});
    chestBody.AddComponent<Rigidbody>().SetIsKinematic(true);
    arm_ = &child(chest, HumanBone::RightUpperArm, {0.25f, 0.25f, 0});
    auto& capsule = arm_->AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.05f);
    capsule.SetHeight(0.3f);
    capsule.SetCenter({0, -0.15f, 0});
    arm_->AddComponent<Rigidbody>().SetIsKinematic(true);
    auto& joint = arm_->AddComponent<CharacterJoint>();
    joint.SetConnectedBody(chest.GetComponent<Rigidbody>());
    joint.SetEnableProjection(true);
    root_->AddComponent<Animator>().SetRig("Enemy");
  }
  SceneObject* root_ = nullptr;
  SceneObject* arm_ = nullptr;
};

TEST_F(RagdollPoseTest, CastsSeeTheAnimatedPoseAndTheDeadLimbFalls) {
  // Straight down, just in front of the shoulder: a hanging arm is not there, a raised one is.
  const Vec3 from(0.25f, 3.f, 0.15f);
  RaycastHit hit;
  Frames(2);
  EXPECT_FALSE(Physics::Raycast(from, Vec3(0, -1, 0), hit, 2.f));
  root_->GetComponent<Animator>()->SetBool("Aim", true);
  engine().RunFor(0.5);
  ASSERT_TRUE(Physics::Raycast(from, Vec3(0, -1, 0), hit, 2.f));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "mixamorig:RightArm");
  EXPECT_EQ(hit.rigidbody(), arm_->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit.point.y, 1.65f + 0.05f, 0.03f);

  // Death: the animator stops, the bones are simulated; the arm drops and stays joined.
  root_->GetComponent<Animator>()->SetEnabled(false);
  for (Rigidbody* rb : root_->GetComponentsInChildren<Rigidbody>()) {
    rb->SetIsKinematic(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
  }
  float raised = arm_->transform().position().y;
  engine().RunFor(3.0);
  EXPECT_LT(arm_->transform().position().y, raised - 1.f);
  EXPECT_GT(arm_->transform().position().y, -0.05f);
  auto* joint = arm_->GetComponent<CharacterJoint>();
  EXPECT_LT(glm::length(joint->WorldAnchor() - joint->WorldConnectedAnchor()), 0.1f);
}

}  // namespace
}  // namespace gametest

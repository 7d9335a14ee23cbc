#include "game/systems/cs_character_ragdoll.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "framework/core/ecs/entity.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

using engine::CollisionDetectionMode;
using engine::Rigidbody;
using engine::SceneObject;
using game::CCharacterRagdoll;

// A character root with a collider and a body of its own, and bone objects below it; the ragdoll system
// on a systems object. Bodies are made kinematic at first, as an authored rig has them.
class RagdollTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    SceneObject& floor = engine().CreateObject("Floor");
    floor.transform().SetPosition({0.f, -0.5f, 0.f});
    floor.AddComponent<engine::BoxCollider>().SetSize({20.f, 1.f, 20.f});
    auto systems = std::make_unique<SceneObject>("Systems");
    systems->AddComponent<game::CSCharacterRagdoll>();
    engine().activeScene().Adopt(std::move(systems));
  }

  // `bones`: names of the body objects, each a child of the previous one, 0.3 m above it.
  SceneObject& Character(const std::vector<std::string>& bones, bool inactiveLast = false) {
    auto root = std::make_unique<SceneObject>("Character");
    root->transform().SetPosition({0.f, 1.f, 0.f});
    root->AddComponent<engine::CapsuleCollider>();
    root->AddComponent<Rigidbody>();
    SceneObject* parent = root.get();
    for (std::size_t i = 0; i < bones.size(); ++i) {
      SceneObject& bone = parent->CreateChild(bones[i]);
      bone.transform().SetLocalPosition({0.f, i == 0 ? 0.f : 0.3f, 0.f});
      bone.AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
      auto& body = bone.AddComponent<Rigidbody>();
      body.SetIsKinematic(true);
      if (parent != root.get()) bone.AddComponent<engine::CharacterJoint>().SetConnectedBody(parent->GetComponent<Rigidbody>());
      if (inactiveLast && i + 1 == bones.size()) bone.SetActive(false);
      parent = &bone;
    }
    root->AddComponent<CCharacterRagdoll>();
    root->AddComponent<corvane::Entity>();
    SceneObject& live = engine().activeScene().Adopt(std::move(root));
    return live;
  }
  static std::vector<std::string> Names(const CCharacterRagdoll& r) {
    std::vector<std::string> out;
    for (const auto& b : r.Rigidbodies()) out.push_back(b->gameObject().GetName());
    return out;
  }
};

// Which bodies are bones and which is the head, by name: the rig's convention, case-sensitive substrings.
TEST_F(RagdollTest, BonesAndHeadAreFoundByNameInDepthFirstOrderInactiveOnesIncluded) {
  struct Case {
    std::vector<std::string> bodies;
    std::vector<std::string> bones;
    std::string head;  // empty: none
    const char* why;
  } cases[] = {
      {{"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Head"},
       {"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Head"},
       "mixamorig:Head",
       "a bone named Head is both a bone and the head"},
      {{"mixamorig:Hips", "HeadTop"}, {"mixamorig:Hips"}, "HeadTop", "a Head outside the rig is the head but no bone"},
      {{"mixamorig:Head", "HeadTop"}, {"mixamorig:Head"}, "HeadTop", "a later Head replaces an earlier one"},
      {{"Mixamo:Hips", "mixamorig:head"}, {"mixamorig:head"}, "", "the match is case-sensitive"},
      {{"Pelvis", "Chest"}, {}, "", "no rig: no bones, no head"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SceneObject& character = Character(c.bodies, /*inactiveLast=*/true);
    auto* ragdoll = character.GetComponent<CCharacterRagdoll>();
    EXPECT_EQ(Names(*ragdoll), c.bones);
    const std::string head = ragdoll->Head() ? ragdoll->Head()->gameObject().GetName() : std::string();
    EXPECT_EQ(head, c.head);
    engine::Engine::DestroyNow(character);
  }
}

// Entering the system delivers false: the root keeps its collider only as a trigger and loses its
// body at the end of the frame; the bones are kinematic and hold their pose.
TEST_F(RagdollTest, RegistrationMakesTheRootATriggerWithoutABodyAndTheBonesKinematic) {
  SceneObject& character = Character({"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Head"});
  for (Rigidbody* b : character.GetComponentsInChildren<Rigidbody>()) b->SetIsKinematic(false);
  auto* ragdoll = character.GetComponent<CCharacterRagdoll>();
  Frames(2);
  EXPECT_FALSE(ragdoll->RagdollIsEnabled.Value());
  EXPECT_TRUE(character.GetComponent<engine::CapsuleCollider>()->isTrigger());
  EXPECT_EQ(character.GetComponent<Rigidbody>(), nullptr);
  for (const auto& bone : ragdoll->Rigidbodies()) {
    EXPECT_TRUE(bone->isKinematic());
    EXPECT_EQ(bone->collisionDetectionMode(), CollisionDetectionMode::ContinuousSpeculative);
  }
  const engine::Vec3 head = ragdoll->Head()->transform().position();
  engine().RunFor(1.0);
  EXPECT_NEAR(ragdoll->Head()->transform().position().y, head.y, 1e-4f) << "kinematic bones do not fall";
}

TEST_F(RagdollTest, ACharacterWithoutBonesIsLeftAsItIs) {
  SceneObject& character = Character({"Pelvis", "HeadTop"});
  auto* ragdoll = character.GetComponent<CCharacterRagdoll>();
  Frames(2);
  ragdoll->RagdollIsEnabled = true;
  Frames(2);
  EXPECT_FALSE(character.GetComponent<engine::CapsuleCollider>()->isTrigger());
  EXPECT_NE(character.GetComponent<Rigidbody>(), nullptr);
  EXPECT_TRUE(ragdoll->Head()->isKinematic()) << "a Head that is no bone is not switched";
}

// Death: the bones are simulated, fall, and come to rest on the floor still joined; switching again
// changes nothing.
TEST_F(RagdollTest, EnablingSimulatesTheBonesWhichFallAndRestOnTheFloor) {
  SceneObject& character = Character({"mixamorig:Hips", "mixamorig:Spine", "mixamorig:Head"});
  auto* ragdoll = character.GetComponent<CCharacterRagdoll>();
  Frames(2);
  ragdoll->RagdollIsEnabled = true;
  for (const auto& bone : ragdoll->Rigidbodies()) {
    EXPECT_FALSE(bone->isKinematic());
    EXPECT_EQ(bone->collisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
  }
  engine().RunFor(4.0);
  for (const auto& bone : ragdoll->Rigidbodies()) {
    SCOPED_TRACE(bone->gameObject().GetName());
    EXPECT_LT(bone->transform().position().y, 0.4f) << "fallen";
    EXPECT_GT(bone->transform().position().y, 0.f) << "on the floor, not through it";
    EXPECT_LT(glm::length(bone->velocity()), 0.05f) << "at rest";
  }
  ragdoll->RagdollIsEnabled.ForceNotify();
  Frames(1);
  for (const auto& bone : ragdoll->Rigidbodies()) EXPECT_FALSE(bone->isKinematic());
}

}  // namespace
}  // namespace gametest

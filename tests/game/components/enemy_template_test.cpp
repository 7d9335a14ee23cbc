#include <gtest/gtest.h>

#include <string>

#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/collider.hpp"
#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::EnemyState;

// The shipped enemy template and configurations, in a level with the enemies' systems.
class EnemyTemplateTest : public EnemyWorldTest {
 protected:
  EnemyParts Place(const Vec3& at, float yaw) {
    auto tmpl = assets().Load<engine::Template>("prefabs/enemies/enemy.prefab.json");
    engine::SceneObject& root = engine::Instantiate(*tmpl, at, engine::math::Euler(0.f, yaw, 0.f), &levelRoot_->transform());
    EnemyParts p;
    p.root = &root;
    p.enemy = root.GetComponent<game::CEnemy>();
    p.control = root.GetComponent<game::CEnemyControl>();
    p.view = root.GetComponent<game::CEnemyView>();
    p.weapon = p.enemy ? p.enemy->Weapon() : nullptr;
    p.animator = root.GetComponent<engine::Animator>();
    p.agent = root.GetComponent<engine::NavMeshAgent>();
    return p;
  }
};

TEST_F(EnemyTemplateTest, TheTemplateCarriesEverythingTheEnemySystemsNeed) {
  BuildNavigation();
  EnemyParts e = Place({0.f, 0.f, 0.f}, 0.f);
  ASSERT_NE(e.enemy, nullptr);
  ASSERT_NE(e.control, nullptr);
  ASSERT_NE(e.view, nullptr);
  ASSERT_NE(e.weapon, nullptr);
  Frames(2);

  EXPECT_NE(e.enemy->Config(), nullptr);
  ASSERT_NE(e.enemy->VisionEye(), nullptr);
  EXPECT_GT(e.enemy->VisionEye()->position().y, 1.5f) << "eyes at a grown man's height";
  ASSERT_NE(e.enemy->Alert(), nullptr);
  EXPECT_FALSE(e.enemy->Alert()->activeSelf());
  ASSERT_NE(e.view->CoconGo(), nullptr);
  EXPECT_FALSE(e.view->CoconGo()->activeSelf());
  ASSERT_NE(e.view->MeshRenderer(), nullptr);
  EXPECT_GT(e.view->MeshRenderer()->bones().size(), 8u) << "the uniform is skinned to the rig";
  EXPECT_TRUE(e.view->MeshRenderer()->gameObject().CompareTag("Enemy"));
  EXPECT_EQ(e.view->Animator(), e.animator);
  EXPECT_EQ(e.control->Agent(), e.agent);
  EXPECT_EQ(e.enemy->State, EnemyState::Wait);

  // The ragdoll: a head, and every major bone a body with a collider in the layer and tag "Enemy",
  // joined to its parent bone by a character joint.
  game::CCharacterRagdoll* ragdoll = e.enemy->Ragdoll();
  ASSERT_NE(ragdoll, nullptr);
  ASSERT_NE(ragdoll->Head(), nullptr);
  EXPECT_EQ(e.enemy->GetAssistAimLock(), &ragdoll->Head()->transform());
  EXPECT_GE(ragdoll->Rigidbodies().size(), 11u);
  int joints = 0;
  for (const auto& body : ragdoll->Rigidbodies()) {
    ASSERT_TRUE(body);
    engine::SceneObject& bone = body->gameObject();
    EXPECT_NE(bone.GetName().find("mixamo"), std::string::npos);
    EXPECT_NE(bone.GetComponentDerived<engine::Collider>(), nullptr) << bone.GetName();
    EXPECT_EQ(bone.layer(), engine::layers::kEnemy) << bone.GetName();
    EXPECT_TRUE(bone.CompareTag("Enemy")) << bone.GetName();
    EXPECT_TRUE(body->isKinematic()) << bone.GetName();
    if (bone.GetComponent<engine::CharacterJoint>()) ++joints;
  }
  EXPECT_EQ(joints, static_cast<int>(ragdoll->Rigidbodies().size()) - 1) << "all but the hips hang on a joint";
  // The root keeps its collider only as a trigger and no body of its own.
  EXPECT_TRUE(e.root->GetComponentDerived<engine::Collider>()->isTrigger());
  EXPECT_EQ(e.root->GetComponent<engine::Rigidbody>(), nullptr);
  // The gun: a body of its own, a laser, a muzzle; an entity of its own.
  EXPECT_NE(e.weapon->Rb(), nullptr);
  EXPECT_EQ(e.weapon->LineRenderer()->positionCount(), 2);
  EXPECT_NE(e.weapon->gameObject().GetComponent<corvane::Entity>(), nullptr);
}

TEST_F(EnemyTemplateTest, AGuardAimsItsGunAtTheHeroWhenFiringAndCollapsesWhenKilled) {
  BuildNavigation();
  EnemyParts e = Place({0.f, 0.f, 0.f}, 0.f);
  game::CPlayer& hero = MakeHero({0.f, 2.f, 9.f});
  Frames(2);
  e.enemy->SetFireState.Execute();
  Seconds(0.8);
  const engine::Transform& muzzle = *e.weapon->BulletSpawnPoint();
  const Vec3 toHead = glm::normalize(hero.Ragdoll->Head()->transform().position() - muzzle.position());
  EXPECT_GT(glm::dot(muzzle.forward(), toHead), 0.9f) << "the raised gun points at the hero";
  EXPECT_GT(muzzle.position().y, 1.2f) << "at shoulder height";

  const float headHeight = e.enemy->Ragdoll()->Head()->transform().position().y;
  e.enemy->Die.Execute();
  Seconds(2.0);
  EXPECT_LT(e.enemy->Ragdoll()->Head()->transform().position().y, headHeight - 0.8f) << "the body really falls";
  EXPECT_GT(e.enemy->Ragdoll()->Head()->transform().position().y, -0.2f) << "onto the floor, not through it";
  EXPECT_TRUE(e.view->CoconGo()->activeInHierarchy());
  EXPECT_LT(e.weapon->transform().position().y, 0.5f) << "the dropped gun lies on the floor";
}

TEST(ShippedEnemyConfigs, TheSentryWatchesFartherAndTheShortSightedPatrollerHearsFarther) {
  engine::AssetDatabase assets;
  auto sentry = assets.Load<game::EnemyConfig>("configs/enemy_sentry.asset.json");
  auto patroller = assets.Load<game::EnemyConfig>("configs/enemy_patroller.asset.json");
  ASSERT_TRUE(sentry && patroller);
  EXPECT_GT(sentry->visionRange, patroller->visionRange);
  EXPECT_GT(sentry->visionAngle, patroller->visionAngle);
  EXPECT_GT(patroller->areaOfHearingRadius, sentry->areaOfHearingRadius);
  for (const auto* c : {sentry.get(), patroller.get()}) {
    // Sight is stopped by the level and by other enemies, not by bullets, perches or the hero.
    EXPECT_EQ(c->VisionLayerMask(),
              engine::LayerMask::Bit(engine::layers::kDefault) | engine::LayerMask::Bit(engine::layers::kEnemy));
    EXPECT_GT(c->visionAngle, 0.f);
    EXPECT_LT(c->visionAngle, 180.f);
  }
}

}  // namespace
}  // namespace gametest

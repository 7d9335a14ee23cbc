#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/physics_layers.hpp"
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
    EXPECT_EQ(bone.layer(), game::layers::kEnemy) << bone.GetName();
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
    // Sight is stopped by the level's geometry only: not by other guards, bullets, perches or the hero.
    EXPECT_EQ(c->VisionLayerMask(), engine::LayerMask::Bit(engine::layers::kDefault));
    EXPECT_GT(c->visionAngle, 0.f);
    EXPECT_LT(c->visionAngle, 180.f);
  }
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The enemies' test level: three sentries and three patrollers on routes, built the way MWorld builds a
// level (instantiated, then its navigation mesh from its static geometry).
class EnemyRangeTest : public ServicesTest {};

TEST_F(EnemyRangeTest, ItsGuardsStandOrWalkTheirRoutesOnTheNavigationMesh) {
  MakeData();
  MakeConfig();
  game::MWorld& world = MakeWorld();
  Make<game::MGame>("MGame");
  auto systems = std::make_unique<engine::SceneObject>("Systems");
  systems->AddComponent<game::ESEnemy>();
  systems->AddComponent<game::ESEnemyControl>();
  systems->AddComponent<game::ESEnemyShooting>();
  systems->AddComponent<game::CSEnemyBullets>();
  systems->AddComponent<game::CSCharacterRagdoll>();
  engine().activeScene().Adopt(std::move(systems));
  auto tmpl = assets().Load<engine::Template>("prefabs/enemies/test_range.prefab.json");
  engine::SceneObject& level = engine::Instantiate(*tmpl, Vec3(0.f), engine::math::Identity());
  ASSERT_TRUE(engine::NavMesh::Build(level));
  world.CurrentLevel = engine::Ref<game::LevelData>(level.GetComponent<game::LevelData>());
  log().Clear();
  Frames(2);

  std::vector<game::CEnemy*> enemies = level.GetComponentsInChildren<game::CEnemy>();
  ASSERT_EQ(enemies.size(), 6u);
  std::map<std::string, Vec3> start;
  for (game::CEnemy* e : enemies) start[e->gameObject().GetName()] = e->transform().position();
  // The routes refer to the level's own waypoints.
  auto* west = level.GetComponentsInChildren<game::CEnemyControl>()[3];
  ASSERT_EQ(west->gameObject().GetName(), "PatrolWest");
  ASSERT_EQ(west->GetPatrolData().points.size(), 3u);
  EXPECT_EQ(west->GetPatrolData().points[1].transform.Get()->gameObject().GetName(), "P1B");

  // How close the western patroller came to each of its waypoints.
  std::vector<float> closest(3, 1e9f);
  std::map<std::string, float> farthest;
  const double end = engine::Time::time() + 25.0;
  while (engine::Time::time() < end) {
    Frames(5);
    for (game::CEnemy* e : enemies) {
      float& far = farthest[e->gameObject().GetName()];
      far = std::max(far, glm::length(e->transform().position() - start[e->gameObject().GetName()]));
    }
    for (std::size_t i = 0; i < 3; ++i) {
      const Vec3 d = west->transform().position() - west->GetPatrolData().points[i].transform.Get()->position();
      closest[i] = std::min(closest[i], glm::length(glm::vec2(d.x, d.z)));
    }
  }
  for (game::CEnemy* e : enemies) {
    const std::string name = e->gameObject().GetName();
    const float moved = farthest[name];
    if (name.rfind("Sentry", 0) == 0)
      EXPECT_LT(moved, 0.2f) << name << " stays at its post";
    else
      EXPECT_GT(moved, 0.5f) << name << " walks";
  }
  // The western patroller's route is 11 + 8 + 13.6 m round: it has been to every waypoint.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_LT(closest[i], 0.3f) << "waypoint " << i;
  EXPECT_EQ(log().Lines(engine::LogLevel::Error), std::vector<std::string>{});
}

}  // namespace
}  // namespace gametest

/*
 * Tests spawning and despawning through a pool manager component, called directly and through the
 * static facade, which logs and returns null while no manager is registered. The fixture loads two
 * prefab templates, and each test builds the pool object itself, so a test can also act before a
 * manager exists or with one that was given no pool. The cases follow an instance from placement,
 * through being parked inactive under the pool object, to its reuse. Expected errors are matched
 * as exact log lines, so changing a message's wording breaks tests here.
 */
#include "framework/modules/pool/m_pool.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/modules/pool/pool.hpp"
#include "framework/utilities/errors.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace pooltest {
namespace {

using corvane::Managers;
using corvane::MPool;
using corvane::Pool;
using engine::Quat;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

// Logged once for each refused facade call, so a test can count refusals by counting copies of
// this line.
const std::string kNotInitialized = "[Pool]: Action failed. MPool is not initialized.";

// Compares with a tolerance because world positions worked out through a parent's transform can
// pick up float rounding.
void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class PoolTest : public corvane::testing::CorvaneTest {
 protected:
  PoolTest() : assets_(std::filesystem::path(CORVANE_TEST_DATA) / "framework" / "modules" / "pool" / "fixtures") {
    bullet_ = assets_.Load<engine::Template>("prefabs/bullet.prefab.json");
    sucker_ = assets_.Load<engine::Template>("prefabs/sucker.prefab.json");
  }

  // The pool object as a scene holds it: the object pool and the manager on one object, the manager's
  // field set before the object goes live.
  MPool& MakeManager(bool withPool = true) {
    auto object = std::make_unique<SceneObject>("Pool");
    // Kept away from the origin so that reparenting errors show: an instance parked at world (4,
    // 5, 6) needs local y 55 here, and one that kept its old local position would land 50 units
    // too low.
    object->transform().SetPosition({0.f, -50.f, 0.f});
    auto& pool = object->AddComponent<engine::ObjectPool>();
    auto& manager = object->AddComponent<MPool>();
    // Without this call the ObjectPool still sits on the same object, but the manager does not
    // pick it up by itself.
    if (withPool) manager.SetPool(&pool);
    // Only the owning pointer moves, so the references taken above stay valid. Initialization
    // happens inside this call, as callers read its log lines without running a frame.
    engine().activeScene().Adopt(std::move(object));
    return manager;
  }

  // Declared before the templates, so it is destroyed after them.
  engine::AssetDatabase assets_;
  MPool::TemplateRef bullet_, sucker_;
};

TEST_F(PoolTest, WithoutAPoolObjectTheManagerNeverRegistersAndTheFacadeRefusesAtOnce) {
  MPool& manager = MakeManager(false);
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            (std::vector<std::string>{
                "<b>[MPool]:</b> The pool object (_pool) is not set: there is no ObjectPool to spawn from",
                "<b>[MPool]:</b> Initialization failed!"}));
  EXPECT_EQ(Managers::Resolve<MPool>(), nullptr);
  // Drops the two initialization errors so that the count below covers the facade calls alone.
  log().Clear();

  SceneObject& loose = engine().CreateObject("Loose");
  EXPECT_EQ(Pool::Spawn(bullet_, Vec3(1.f), Quat(1.f, 0.f, 0.f, 0.f), nullptr), nullptr);
  EXPECT_EQ(Pool::Spawn(bullet_, Vec3(1.f), Quat(1.f, 0.f, 0.f, 0.f)), nullptr);
  Pool::Despawn(loose.transform());
  // Two Spawn overloads and one Despawn give three lines.
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            (std::vector<std::string>(3, kNotInitialized)));
  EXPECT_TRUE(loose.activeSelf());
  EXPECT_THROW(manager.Spawn(bullet_), std::logic_error) << "a manager without a pool says so";
}

TEST_F(PoolTest, AFacadeCallBeforeTheManagerExistsLogsAndYieldsNullWithoutWaiting) {
  EXPECT_EQ(Pool::Spawn(bullet_, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f)), nullptr);
  EXPECT_EQ(log().Lines(), std::vector<std::string>{kNotInitialized});
  MakeManager();
  EXPECT_EQ(Managers::Resolve<MPool>()->pool()->spawned().size(), 0u) << "the refused call left nothing behind";
  EXPECT_NE(Pool::Spawn(bullet_, Vec3(0.f), Quat(1.f, 0.f, 0.f, 0.f)), nullptr);
}

TEST_F(PoolTest, EverySpawnFormPlacesTheInstanceAsAsked) {
  MPool& m = MakeManager();
  ASSERT_EQ(Managers::Resolve<MPool>(), &m);
  SceneObject& level = engine().CreateObject("Level");
  // The offset separates world from local placement: local (1, 2, 3) under this parent is world
  // (11, 2, 3).
  level.transform().SetPosition({10.f, 0.f, 0.f});
  Transform& parent = level.transform();
  const Vec3 at(1.f, 2.f, 3.f);
  const Quat turned = engine::math::Euler(0.f, 90.f, 0.f);

  Transform& plain = m.Spawn(sucker_);
  EXPECT_EQ(plain.parent(), nullptr);
  ExpectNear(plain.position(), {0.f, 1.f, 0.f});  // the template's own placement

  Transform& under = m.Spawn(sucker_, &parent);
  EXPECT_EQ(under.parent(), &parent);

  Transform& placed = m.Spawn(bullet_, at, turned);
  EXPECT_EQ(placed.parent(), nullptr);
  ExpectNear(placed.position(), at);
  // No scale is passed to Spawn, so this one comes from the template.
  ExpectNear(placed.lossyScale(), {2.f, 2.f, 2.f});

  Transform& placedUnder = m.Spawn(bullet_, at, turned, &parent);
  EXPECT_EQ(placedUnder.parent(), &parent);
  ExpectNear(placedUnder.position(), at);  // a world position

  // Argument order picks the meaning: with the parent before the position, the placement is local;
  // with the parent last, it is world.
  Transform& local = m.Spawn(bullet_, &parent, at, turned);
  EXPECT_EQ(local.parent(), &parent);
  ExpectNear(local.localPosition(), at);
  ExpectNear(local.position(), {11.f, 2.f, 3.f});
  EXPECT_LT(engine::math::Angle(local.localRotation(), turned), 1e-3f);

  Transform* facade = Pool::Spawn(bullet_, at, turned, &parent);
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(facade->parent(), &parent);
  ExpectNear(facade->position(), at);
  for (Transform* t : {&plain, &under, &placed, &placedUnder, &local, facade})
    EXPECT_TRUE(t->gameObject().activeInHierarchy());
  // Five direct spawns plus one through the facade, all tracked by the same pool.
  EXPECT_EQ(m.pool()->spawned().size(), 6u);
  EXPECT_THROW(m.Spawn(nullptr), corvane::ArgumentNullError);
}

TEST_F(PoolTest, ADespawnedInstanceSurvivesItsLevelAndIsReusedWherePlaced) {
  MPool& m = MakeManager();
  SceneObject& level = engine().CreateObject("Level");
  Transform& first = m.Spawn(bullet_, Vec3(1.f, 0.f, 0.f), Quat(1.f, 0.f, 0.f, 0.f), &level.transform());
  SceneObject& bullet = first.gameObject();
  first.SetPosition({4.f, 5.f, 6.f});  // it flew

  Pool::Despawn(first);  // any component of the instance will do
  EXPECT_FALSE(bullet.activeSelf());
  // Moving under the pool object is what keeps the instance alive when its level is destroyed
  // below.
  EXPECT_EQ(bullet.parent(), &m.gameObject());
  ExpectNear(bullet.transform().position(), {4.f, 5.f, 6.f});  // world placement kept

  engine::Engine::Destroy(level);
  Frames(1);
  const Vec3 at(-2.f, 3.f, 0.f);
  Transform* again = Pool::Spawn(bullet_, at, Quat(1.f, 0.f, 0.f, 0.f));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(&again->gameObject(), &bullet) << "reused, not rebuilt";
  EXPECT_TRUE(bullet.activeInHierarchy());
  ExpectNear(again->position(), at);
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(PoolTest, DespawningAPartOfAnInstanceLeavesItAttachedAndIsReported) {
  MPool& m = MakeManager();
  Transform& bullet = m.Spawn(bullet_);
  Transform& tip = bullet.GetChild(0);
  m.Despawn(tip.gameObject());
  EXPECT_EQ(tip.parent(), &bullet);
  EXPECT_TRUE(bullet.gameObject().activeSelf());
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            std::vector<std::string>{"ObjectPool: 'Tip' was not spawned by this pool"});
}

TEST_F(PoolTest, DespawnAllLeavesEveryInstanceUnderThePoolObjectAndInactive) {
  MPool& m = MakeManager();
  SceneObject& level = engine().CreateObject("Level");
  // Covers different starting parents: two instances under the level and one at the scene root.
  std::vector<SceneObject*> spawned = {
      &m.Spawn(bullet_, &level.transform()).gameObject(),
      &m.Spawn(sucker_, Vec3(3.f, 0.f, 0.f), Quat(1.f, 0.f, 0.f, 0.f)).gameObject(),
      &m.Spawn(bullet_, &level.transform(), Vec3(0.f, 7.f, 0.f), Quat(1.f, 0.f, 0.f, 0.f)).gameObject(),
  };
  m.DespawnAll();
  for (SceneObject* o : spawned) {
    EXPECT_EQ(o->parent(), &m.gameObject()) << o->GetName();
    EXPECT_FALSE(o->activeSelf()) << o->GetName();
  }
  ExpectNear(spawned[1]->transform().position(), {3.f, 0.f, 0.f});
  // The level was left at its default place, so the local position given at spawn is also the
  // world position.
  ExpectNear(spawned[2]->transform().position(), {0.f, 7.f, 0.f});
  EXPECT_TRUE(m.pool()->spawned().empty());
  // Counted per template: the two bullets, without the sucker.
  EXPECT_EQ(m.pool()->despawnedCount(*bullet_), 2);
}

}  // namespace
}  // namespace pooltest

/*
 * Takes an ObjectPool component through spawn, despawn and respawn with two templates loaded from
 * content files, checking object identity, parent, active state and counts. Despawned instances
 * are parked inactive under the pool's own object and handed out again for the same template, so
 * comparing addresses tells reuse from a new build. The event list of ContentMarker shows the
 * lifecycle: a reused object gets another "enable" but no second "create". The tests at the end
 * build their own pool or none, and cover inactive parents and activation that re-enters itself.
 */
#include <gtest/gtest.h>

#include "engine/content/instantiate.hpp"
#include "engine/pool/object_pool.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {

class ObjectPoolTest : public ContentTest {
 protected:
  // The base fixture is constructed first, so the engine and the assets can already be used here.
  ObjectPoolTest() {
    gun_ = assets().Load<Template>("prefabs/gun.prefab.json");
    soldier_ = assets().Load<Template>("prefabs/soldier.prefab.json");
    pool_ = &engine().CreateObject("Pool").AddComponent<ObjectPool>();
  }
  ObjectPool& pool() { return *pool_; }
  AssetRef<Template> gun_, soldier_;
  // Not owned: the component lives on the "Pool" scene object and is never deleted here.
  ObjectPool* pool_ = nullptr;
};

void ExpectNear(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(ObjectPoolTest, ReuseReturnsTheSameObjectReactivatedAndPlaced) {
  SceneObject& level = engine().CreateObject("Level");
  // The parent is off the origin so that world and local placement differ: a spawn position taken
  // as local would end up at y = 7 instead of 2.
  level.transform().SetPosition({0.f, 5.f, 0.f});
  SceneObject& first = pool().Spawn(gun_, Vec3(1.f, 2.f, 3.f), math::Euler(0, 90, 0), &level.transform());
  auto* marker = first.GetComponent<ContentMarker>();
  EXPECT_EQ(marker->events, (std::vector<std::string>{"create", "enable"}));
  EXPECT_EQ(first.parent(), &level);
  ExpectNear(first.transform().position(), {1.f, 2.f, 3.f});

  pool().Despawn(first);
  EXPECT_FALSE(first.activeSelf());
  EXPECT_EQ(first.parent(), &pool().gameObject());
  EXPECT_EQ(marker->events.back(), "disable");
  EXPECT_EQ(pool().despawnedCount(*gun_), 1);
  EXPECT_TRUE(pool().spawned().empty());

  SceneObject& again = pool().Spawn(gun_, Vec3(-4.f, 0.f, 7.f), math::Euler(0, 180, 0));
  EXPECT_EQ(&again, &first);
  EXPECT_TRUE(again.activeInHierarchy());
  EXPECT_EQ(again.parent(), nullptr);
  // With no parent given, the instance must leave the pool's hierarchy and become a root of the
  // pool's scene, not stay parked under it.
  EXPECT_EQ(again.scene(), pool().gameObject().scene());
  ExpectNear(again.transform().position(), {-4.f, 0.f, 7.f});
  EXPECT_LT(math::Angle(again.transform().rotation(), math::Euler(0, 180, 0)), 1e-3f);
  EXPECT_EQ(marker->events, (std::vector<std::string>{"create", "enable", "disable", "enable"}));
  EXPECT_EQ(pool().despawnedCount(*gun_), 0);
  ASSERT_EQ(pool().spawned().size(), 1u);
  EXPECT_EQ(pool().spawned()[0].Get(), &first);
}

TEST_F(ObjectPoolTest, ReuseWithoutPlacementRestoresTheTemplatesOwn) {
  SceneObject& holder = engine().CreateObject("Holder");
  SceneObject& a = pool().Spawn(soldier_, &holder.transform());
  // Alters the local placement, so that a reuse which merely kept it would show 9 and 3 instead of
  // the template's 0 and 1.
  a.transform().SetLocalPosition({9.f, 9.f, 9.f});
  a.transform().SetLocalScale({3.f, 3.f, 3.f});
  pool().Despawn(a);
  SceneObject& b = pool().Spawn(soldier_, &holder.transform());
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.parent(), &holder);
  ExpectNear(b.transform().localPosition(), {0.f, 0.f, 0.f});
  ExpectNear(b.transform().localScale(), {1.f, 1.f, 1.f});
}

TEST_F(ObjectPoolTest, InstancesAreKeptPerTemplate) {
  SceneObject& g = pool().Spawn(gun_);
  pool().Despawn(g);
  // A gun is parked at this point; asking for a soldier must neither hand it out nor change its
  // count.
  SceneObject& s = pool().Spawn(soldier_);
  EXPECT_NE(&s, &g);
  EXPECT_EQ(pool().despawnedCount(*gun_), 1);
  // Two spawns with one parked: the parked one, then a new one.
  SceneObject& g1 = pool().Spawn(gun_);
  SceneObject& g2 = pool().Spawn(gun_);
  EXPECT_EQ(&g1, &g);
  EXPECT_NE(&g2, &g);
  // The soldier and both guns are out.
  EXPECT_EQ(pool().spawned().size(), 3u);
}

TEST_F(ObjectPoolTest, DespawnAllParksEveryInstanceInactiveUnderThePool) {
  SceneObject& level = engine().CreateObject("Level");
  std::vector<SceneObject*> spawned;
  for (int i = 0; i < 3; ++i) spawned.push_back(&pool().Spawn(gun_, Vec3(float(i), 0.f, 0.f), math::Identity(), &level.transform()));
  spawned.push_back(&pool().Spawn(soldier_));
  // Read before the despawn, which changes the parent: this instance was spawned at (2, 0, 0) and
  // must still be there in world space once parked.
  Vec3 where = spawned[2]->transform().position();
  pool().DespawnAll();
  EXPECT_TRUE(pool().spawned().empty());
  for (SceneObject* o : spawned) {
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(o->parent(), &pool().gameObject());
  }
  ExpectNear(spawned[2]->transform().position(), where);  // world placement kept
  EXPECT_EQ(pool().despawnedCount(*gun_), 3);
  EXPECT_EQ(pool().despawnedCount(*soldier_), 1);

  // Parked under the pool, they outlive the level they were spawned under.
  Engine::DestroyNow(level);
  EXPECT_EQ(pool().despawnedCount(*gun_), 3);
}

TEST_F(ObjectPoolTest, DestroyedInstancesDropOut) {
  SceneObject& level = engine().CreateObject("Level");
  pool().Spawn(gun_, &level.transform());
  SceneObject& kept = pool().Spawn(gun_);
  // Destroys the first gun along with its parent, without a Despawn; the pool must drop it from
  // the spawned list by itself.
  Engine::DestroyNow(level);
  ASSERT_EQ(pool().spawned().size(), 1u);
  EXPECT_EQ(pool().spawned()[0].Get(), &kept);
  // Nothing parked: the next spawn builds a new instance.
  SceneObject& next = pool().Spawn(gun_);
  EXPECT_NE(&next, &kept);
  EXPECT_EQ(pool().spawned().size(), 2u);
}

TEST_F(ObjectPoolTest, DespawnOfAForeignOrParkedObjectIsAnErrorAndChangesNothing) {
  // Built from the same template but not by the pool, so having a known template is not enough to
  // be accepted.
  SceneObject& stranger = Instantiate(*gun_);
  pool().Despawn(stranger);
  EXPECT_TRUE(stranger.activeSelf());
  EXPECT_EQ(stranger.parent(), nullptr);
  SceneObject& g = pool().Spawn(gun_);
  pool().Despawn(g);
  // If the second despawn parked it again, the count would be 2 and two later spawns could receive
  // the same object.
  pool().Despawn(g);
  EXPECT_EQ(pool().despawnedCount(*gun_), 1);
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{"ObjectPool: 'Gun' was not spawned by this pool", "ObjectPool: 'Gun' is already despawned"}));
}

TEST_F(ObjectPoolTest, NullTemplateIsAnArgumentError) {
  EXPECT_THROW(pool().Spawn(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

class ObjectPoolParentTest : public ContentTest {};

// Activates its target from inside its own OnEnable, which starts a second activation while the
// first is still running. An empty target is ignored.
class PoolTestActivator final : public Behaviour {
  ENGINE_OBJECT(PoolTestActivator, Behaviour)
 public:
  Ref<SceneObject> target;
  void OnEnable() override {
    if (target) target->SetActive(true);
  }
};

TEST_F(ObjectPoolParentTest, ReuseUnderAnInactiveParentEnablesWithTheParent) {
  auto gun = assets().Load<Template>("prefabs/gun.prefab.json");
  ObjectPool& pool = engine().CreateObject("Pool").AddComponent<ObjectPool>();
  SceneObject& g = pool.Spawn(gun);
  auto* marker = g.GetComponent<ContentMarker>();
  pool.Despawn(g);
  SceneObject& hidden = engine().CreateObject("Hidden");
  hidden.SetActive(false);
  // Drops the events of the first spawn and despawn, so that what follows comes from the reuse
  // alone.
  marker->events.clear();
  SceneObject& again = pool.Spawn(gun, &hidden.transform());
  EXPECT_EQ(&again, &g);
  // The instance is switched on itself but held back by its parent, so "enable" waits until the
  // parent becomes active.
  EXPECT_TRUE(again.activeSelf());
  EXPECT_FALSE(again.activeInHierarchy());
  EXPECT_TRUE(marker->events.empty());
  hidden.SetActive(true);
  EXPECT_EQ(marker->events, (std::vector<std::string>{"enable"}));
  // Moving an active instance between active parents changes nothing in its lifecycle.
  SceneObject& other = engine().CreateObject("Other");
  again.SetParent(&other);
  EXPECT_EQ(marker->events, (std::vector<std::string>{"enable"}));
  // Into an inactive parent: disabled.
  other.SetActive(false);
  EXPECT_EQ(marker->events, (std::vector<std::string>{"enable", "disable"}));
}

TEST_F(ObjectPoolParentTest, AHandlerThatActivatesOtherObjectsDuringActivationIsSafe) {
  // OnEnable of one object activating another re-enters the activation walk.
  SceneObject& a = engine().CreateObject("A");
  a.SetActive(false);
  SceneObject& b = engine().CreateObject("B");
  b.SetActive(false);
  auto& marker = b.AddComponent<ContentMarker>();
  for (int i = 0; i < 5; ++i) b.CreateChild("Child" + std::to_string(i)).AddComponent<ContentMarker>();
  // Set while `a` is still inactive, so the target is in place when OnEnable runs.
  a.AddComponent<PoolTestActivator>().target = Ref<SceneObject>(&b);
  a.SetActive(true);
  EXPECT_TRUE(b.activeInHierarchy());
  // One "create" and one "enable" here and on each child: the nested activation neither skips an
  // object nor enables it twice.
  EXPECT_EQ(marker.events, (std::vector<std::string>{"create", "enable"}));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(b.GetChild(i).GetComponent<ContentMarker>()->events, (std::vector<std::string>{"create", "enable"}));
}

}  // namespace
}  // namespace engine::testing

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/tween/sequence.hpp"
#include "game/components/c_enemy_bullet.hpp"
#include "game/systems/es_enemy_shooting.hpp"
#include "tests/game/systems/enemy_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::CEnemyBullet;

class EnemyWeaponsTest : public EnemyWorldTest {
 protected:
  // Orders a shot from within the next frame's update, as the fire sequence does (a shot ordered
  // between frames would start its bullet before the bullet's registration, at the end of that frame).
  void Shoot(game::CEnemyWeapon& weapon, const Vec3& target) {
    engine::Ref<game::CEnemyWeapon> gun(&weapon);
    engine::Sequence::Create().AppendCallback([gun, target] {
      if (gun) gun->Shoot.Execute(target);
    });
    Frames(1);
  }
  // Live bullets (spawned and active), wherever they are.
  std::vector<CEnemyBullet*> Bullets() {
    std::vector<CEnemyBullet*> out;
    engine::Scene& scene = engine().activeScene();
    for (int i = 0; i < scene.rootCount(); ++i)
      for (CEnemyBullet* b : scene.GetRoot(i).GetComponentsInChildren<CEnemyBullet>()) out.push_back(b);
    return out;
  }
};

TEST_F(EnemyWeaponsTest, TheLaserIsFiveMetresOrEndsAtTheFirstSurfaceAndGoesOutWithItsOwner) {
  EnemyParts e = MakeEnemy(EnemySpec("Sentry").PerceptionOnly());
  Frames(2);
  engine::LineRenderer& line = *e.weapon->LineRenderer();
  const Vec3 muzzle = e.weapon->BulletSpawnPoint()->position();
  ASSERT_EQ(line.positionCount(), 2);
  EXPECT_NEAR(glm::length(line.GetPosition(0) - muzzle), 0.f, 1e-5f);
  EXPECT_NEAR(glm::length(line.GetPosition(1) - line.GetPosition(0)), 5.f, 1e-4f);

  Wall({muzzle.x, muzzle.y, muzzle.z + 3.f}, {2.f, 2.f, 0.2f});
  Frames(2);
  EXPECT_NEAR(line.GetPosition(1).z, muzzle.z + 2.9f, 1e-3f) << "at the wall's near face";

  e.weapon->IsDisable = true;
  EXPECT_EQ(line.positionCount(), 0);
  EXPECT_FALSE(e.weapon->Rb()->isKinematic());
  Frames(3);
  EXPECT_EQ(line.positionCount(), 0);
}

TEST_F(EnemyWeaponsTest, AShotSpawnsAPooledBulletAtTheMuzzleThatFliesStraightThroughWallsForItsLifetime) {
  EnemyParts e = MakeEnemy(EnemySpec("Shooter").PerceptionOnly());
  Frames(2);
  const Vec3 muzzle = e.weapon->BulletSpawnPoint()->position();
  const Vec3 target = muzzle + Vec3(0.f, 0.f, 10.f);
  Wall({muzzle.x, muzzle.y, muzzle.z + 5.f}, {3.f, 3.f, 0.5f});
  log().Clear();
  Shoot(*e.weapon, target);
  std::vector<CEnemyBullet*> bullets = Bullets();
  ASSERT_EQ(bullets.size(), 1u);
  CEnemyBullet* bullet = bullets[0];
  EXPECT_EQ(bullet->transform().parent(), e.weapon->BulletSpawnPoint()) << "held at the muzzle until it flies";
  EXPECT_NEAR(glm::length(bullet->transform().position() - muzzle), 0.f, 1e-5f);
  EXPECT_NEAR(glm::dot(bullet->transform().forward(), Vec3(0.f, 0.f, 1.f)), 1.f, 1e-4f);

  // A new instance registers at the end of its first full frame; it flies from the frame after.
  Frames(3);
  EXPECT_EQ(bullet->transform().parent(), nullptr) << "free once it flies";
  EXPECT_EQ(bullet->Weapon.Get(), e.weapon);
  EXPECT_FLOAT_EQ(bullet->LifeTime, core_->bulletLifeTime);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "[MSound]: Action failed. Sound Manager is not initialized yet."))
      << "the shot asked for its sound (no MSound here)";

  const double flightStart = engine::Time::time();
  Vec3 last = bullet->transform().position();
  while (bullet->gameObject().activeInHierarchy() && engine::Time::time() - flightStart < core_->bulletLifeTime + 1.0) {
    last = bullet->transform().position();
    Frames(1);
  }
  EXPECT_FALSE(bullet->gameObject().activeInHierarchy()) << "returned to the pool";
  const float travelled = glm::length(last - muzzle);
  const float expected = core_->bulletSpeed * core_->bulletLifeTime;
  EXPECT_GT(travelled, expected - core_->bulletSpeed * 0.05f);
  EXPECT_LT(travelled, expected + core_->bulletSpeed * 0.05f);
  EXPECT_NEAR(last.x, muzzle.x, 1e-3f) << "a straight line, through the wall and past the target";
  EXPECT_NEAR(last.y, muzzle.y, 1e-3f);
  EXPECT_EQ(bullet->Weapon.Get(), nullptr) << "a despawned bullet forgets its gun";
  EXPECT_EQ(bullet->LifeTime, 0.f);

  // The next shot reuses the pooled object, registered anew: it flies after the one-frame wait.
  Shoot(*e.weapon, muzzle + Vec3(10.f, 0.f, 0.f));
  ASSERT_TRUE(bullet->gameObject().activeInHierarchy()) << "the same object, from the pool";
  Frames(2);
  EXPECT_EQ(bullet->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(bullet->LifeTime, core_->bulletLifeTime);
  Frames(10);
  EXPECT_GT(bullet->transform().position().x, muzzle.x + 1.f) << "towards its new target";
}

// A level's removal returns the bullets still flying to the pool, once: the pooled object is reused by
// the next shot and flies its whole lifetime, unhurried by the flight it left behind.
TEST_F(EnemyWeaponsTest, BulletsStillFlyingWhenTheLevelIsRemovedGoBackToThePoolOnce) {
  EnemyParts e = MakeEnemy(EnemySpec("Shooter").PerceptionOnly());
  Frames(2);
  const Vec3 muzzle = e.weapon->BulletSpawnPoint()->position();
  Shoot(*e.weapon, muzzle + Vec3(0.f, 0.f, 10.f));
  Frames(3);
  std::vector<CEnemyBullet*> bullets = Bullets();
  ASSERT_EQ(bullets.size(), 1u);
  CEnemyBullet* bullet = bullets[0];
  ASSERT_EQ(bullet->transform().parent(), nullptr) << "flying";
  Seconds(1.0);

  world_->LevelReloading.Execute();
  EXPECT_FALSE(bullet->gameObject().activeInHierarchy()) << "back in the pool";
  engine::SceneObject* pool = engine().activeScene().Find("MPool");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(bullet->transform().parent(), &pool->transform());
  EXPECT_TRUE(bullet->MoveDisposable.IsEmpty()) << "its flight ended";
  EXPECT_EQ(bullet->Weapon.Get(), nullptr);

  Shoot(*e.weapon, muzzle + Vec3(10.f, 0.f, 0.f));
  ASSERT_TRUE(bullet->gameObject().activeInHierarchy()) << "the same object, from the pool";
  Frames(2);
  ASSERT_EQ(bullet->transform().parent(), nullptr);
  const double flightStart = engine::Time::time();
  // The old flight would have ended about a second from now: the new one flies on past that.
  Seconds(core_->bulletLifeTime - 0.5);
  EXPECT_TRUE(bullet->gameObject().activeInHierarchy()) << "not returned early, nor twice";
  while (bullet->gameObject().activeInHierarchy() && engine::Time::time() - flightStart < core_->bulletLifeTime + 1.0)
    Frames(1);
  EXPECT_FALSE(bullet->gameObject().activeInHierarchy());
  EXPECT_NEAR(engine::Time::time() - flightStart, core_->bulletLifeTime, 0.1) << "its own lifetime";
  EXPECT_GT(bullet->transform().position().x, muzzle.x + 1.f) << "towards its new target";
}

// The hero's side of a hit stands in here: his control system (on the hero's branch) handles DieByShoot
// by setting IsDied and reporting the defeat, which this handler does in the same order.
class BulletHitTest : public EnemyWeaponsTest {
 protected:
  void SetUp() override {
    EnemyWeaponsTest::SetUp();
    hero_ = &MakeHero({0.f, 1.f, 12.f});
    handling_ = hero_->DieByShoot.Subscribe([this](const game::CPlayer::ShotBy& shot) {
      hits_.push_back(shot);
      hero_->IsDied = true;
      game_->LoseConditionReached.Execute();
    });
    losses_ = game_->LoseConditionReached.Subscribe([this] { ++lossReports_; });
    Frames(1);
  }
  game::CPlayer* hero_ = nullptr;
  std::vector<game::CPlayer::ShotBy> hits_;
  int lossReports_ = 0;
  engine::Disposable handling_, losses_;
};

TEST_F(BulletHitTest, SeveralBulletsKillTheHeroOnceAndTheRoundIsLostOnce) {
  EnemyParts e = MakeEnemy(EnemySpec("Shooter").PerceptionOnly());
  Frames(2);
  std::vector<bool> finished;
  auto f = game_->OnRoundFinished.Subscribe([&](const bool& victory) { finished.push_back(victory); });
  game_->BindWin();
  game_->BindLose();
  engine::SceneObject& heroHead = hero_->gameObject().GetChild(0);
  const Vec3 head = heroHead.transform().position();
  // A crate on the way (not "Player"): bullets pass through it unaffected.
  Wall({e.weapon->BulletSpawnPoint()->position().x, head.y, 6.f}, {1.f, 1.f, 0.3f});
  Shoot(*e.weapon, head);
  Shoot(*e.weapon, head);
  Shoot(*e.weapon, head);
  Seconds(1.2);

  ASSERT_EQ(hits_.size(), 1u) << "the first bullet kills; the others find a dead hero";
  EXPECT_EQ(hits_[0].first.Get(), e.weapon);
  EXPECT_EQ(&hits_[0].second->gameObject(), &heroHead) << "the tagged collider on a child of CPlayer's object";
  EXPECT_EQ(lossReports_, 1);
  Seconds(0.2);
  EXPECT_EQ(finished, std::vector<bool>{false});
  // The killing bullet went back to the pool; the other two fly on past the hero.
  std::vector<CEnemyBullet*> flying = Bullets();
  ASSERT_EQ(flying.size(), 2u);
  for (CEnemyBullet* b : flying) EXPECT_GT(b->transform().position().z, head.z + 1.f);
}

TEST_F(BulletHitTest, OnlyPlayerTaggedCollidersCount) {
  EnemyParts e = MakeEnemy(EnemySpec("Shooter").PerceptionOnly());
  Frames(2);
  engine::SceneObject& heroHead = hero_->gameObject().GetChild(0);
  heroHead.SetTag("Untagged");
  Shoot(*e.weapon, heroHead.transform().position());
  Seconds(1.2);
  EXPECT_TRUE(hits_.empty());
  EXPECT_EQ(Bullets().size(), 1u) << "it flies on";
}

}  // namespace
}  // namespace gametest

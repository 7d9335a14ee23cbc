/*
 * Checks enemy config defaults, state numbers and single components on small hand-built objects,
 * with no enemy system added. The scene tests share one order: the object tree is built detached,
 * its components are added, and only then does the active scene adopt it. References taken while
 * building stay valid, because Adopt is handed the same objects rather than copies.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.hpp"
#include "framework/core/ecs/entity.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_bullet.hpp"
#include "game/components/c_enemy_control.hpp"
#include "game/components/c_enemy_view.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/configs/enemy_config.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

using game::CEnemy;
using game::CEnemyBullet;
using game::CEnemyWeapon;

class EnemyComponentsTest : public engine::testing::EngineTest {};

TEST(EnemyConfigTest, ANewAssetStartsWithTheDesignDefaults) {
  game::EnemyConfig config;
  EXPECT_FLOAT_EQ(config.visionAngle, 30.f);
  EXPECT_FLOAT_EQ(config.visionRange, 10.f);
  EXPECT_FLOAT_EQ(config.visionHeightAbove, 1.f);
  EXPECT_FLOAT_EQ(config.visionHeightBelow, 3.f);
  // All 32 layer bits are set, so a new asset leaves no layer out; the shipped sentry and
  // patroller narrow the mask to the default layer.
  EXPECT_EQ(config.VisionLayerMask(), 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(config.areaOfHearingRadius, 30.f);
}

TEST_F(EnemyComponentsTest, TheEnemyTakesTheFirstActiveGunDepthFirstAndStartsAliveWithEmptyLists) {
  auto root = std::make_unique<engine::SceneObject>("Enemy");
  // An inactive gun first, then one deeper in the first active branch, then a sibling's gun.
  engine::SceneObject& hidden = root->CreateChild("Hidden");
  // First in child order, so a search that ignored the active flag would stop at this gun.
  hidden.AddComponent<CEnemyWeapon>();
  hidden.SetActive(false);
  engine::SceneObject& arm = root->CreateChild("Arm");
  engine::SceneObject& hand = arm.CreateChild("Hand");
  CEnemyWeapon& wanted = hand.AddComponent<CEnemyWeapon>();
  // One level down, while the wanted gun is two levels down: a breadth-first search would wrongly
  // return this one.
  root->CreateChild("Back").AddComponent<CEnemyWeapon>();
  CEnemy& enemy = root->AddComponent<CEnemy>();
  engine().activeScene().Adopt(std::move(root));

  EXPECT_EQ(enemy.Weapon(), &wanted);
  EXPECT_FALSE(enemy.IsDie.Value());
  EXPECT_EQ(enemy.State, game::EnemyState::None);
  EXPECT_TRUE(enemy.EnemyWatchers.Empty());
  EXPECT_TRUE(enemy.EnemyListeners.Empty());
  EXPECT_EQ(wanted.LineLength, CEnemyWeapon::LINE_LENGTH);
  EXPECT_FLOAT_EQ(CEnemyWeapon::LINE_LENGTH, 5.f);
  EXPECT_FALSE(wanted.IsDisable.Value());
}

TEST_F(EnemyComponentsTest, EnemyStatesKeepTheirSpacedValues) {
  using game::EnemyState;
  // Pins the numbers themselves, since code that uses only the names would still compile after a
  // renumbering.
  EXPECT_EQ(static_cast<int>(EnemyState::None), 0);
  EXPECT_EQ(static_cast<int>(EnemyState::Patrol), 2);
  EXPECT_EQ(static_cast<int>(EnemyState::Alert), 5);
  EXPECT_EQ(static_cast<int>(EnemyState::Fire), 10);
  EXPECT_EQ(static_cast<int>(EnemyState::Confused), 15);
  EXPECT_EQ(static_cast<int>(EnemyState::Wait), 20);
  EXPECT_EQ(game::EnemyStateName(EnemyState::Alert), "Alert");
}

TEST_F(EnemyComponentsTest, DisablingABulletEndsItsFlightAndForgetsItsGun) {
  auto object = std::make_unique<engine::SceneObject>("Bullet");
  CEnemyWeapon& gun = object->CreateChild("Gun").AddComponent<CEnemyWeapon>();
  CEnemyBullet& bullet = object->AddComponent<CEnemyBullet>();
  engine().activeScene().Adopt(std::move(object));

  bool ended = false;
  // The flag proves that Disable ran the flight's disposal; the IsEmpty check below proves that it
  // let go of the handle as well.
  bullet.MoveDisposable = engine::Disposable::FromAction([&] { ended = true; });
  bullet.Weapon = engine::Ref<CEnemyWeapon>(&gun);
  // Set above zero so that the reset to 0 can be seen.
  bullet.LifeTime = 4.f;
  bullet.Disable();

  EXPECT_TRUE(ended);
  EXPECT_TRUE(bullet.MoveDisposable.IsEmpty());
  EXPECT_EQ(bullet.Weapon.Get(), nullptr);
  EXPECT_EQ(bullet.LifeTime, 0.f);
}

TEST_F(EnemyComponentsTest, TheViewHandsTheIkPassOnWithItsLayer) {
  auto object = std::make_unique<engine::SceneObject>("Body");
  game::CEnemyView& view = object->AddComponent<game::CEnemyView>();
  engine().activeScene().Adopt(std::move(object));
  // Starts at -1, so an event that never arrives cannot pass for layer 2.
  int heard = -1;
  auto sub = view.AnimatorIK.Subscribe([&](int layer) { heard = layer; });
  view.OnAnimatorIK(2);
  EXPECT_EQ(heard, 2);
  EXPECT_FALSE(view.AnimLookAt);
  EXPECT_EQ(view.AnimLookAtTarget.Get(), nullptr);
}

}  // namespace
}  // namespace gametest

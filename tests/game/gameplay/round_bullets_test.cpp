// A lost round's bullets end with its level. The guard's second bullet, fired at the hero's head on the
// start perch, is still on its way when the player retries at once; the retry puts the new hero on that
// same perch, and that bullet must not cost him a round no guard of his fired at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/main_menu_state.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy_bullet.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/configs/core_config.hpp"
#include "tests/game/support/scripted_game_test.hpp"

namespace gametest {
namespace {

class RoundBullets : public ScriptedGameTest {
 protected:
  game::CPlayer* Hero() const { return corvane::Managers::Resolve<game::MWorld>()->Player.Value().Get(); }
  // Bullets out of the pool and off their muzzles: flying.
  int FlyingBullets() const {
    int n = 0;
    for (game::CEnemyBullet* b : app_->engine().activeScene().FindComponents<game::CEnemyBullet>())
      n += b->transform().parent() == nullptr;
    return n;
  }
};

TEST_F(RoundBullets, AQuickRetryIsNotLostToTheLostRoundsBullets) {
  ASSERT_EQ(play_->StartLevel(0), "");
  game::MGame* game = corvane::Managers::Resolve<game::MGame>();
  ASSERT_NE(game, nullptr);
  std::vector<bool> outcomes;
  engine::SubscriptionBag bag;
  bag += game->OnRoundFinished.Subscribe([&](const bool& won) { outcomes.push_back(won); });

  engine::SceneObject* sentry = play_->Find("SentryA");
  ASSERT_NE(sentry, nullptr);
  game::CEnemyWeapon* gun = sentry->GetComponentInChildren<game::CEnemyWeapon>();
  ASSERT_NE(gun, nullptr);
  const engine::Vec3 head = Hero()->Ragdoll.Get()->Head()->transform().position();
  // Slow bullets stand in for a guard far across a large level: each takes 12 s to reach the head, and
  // the second one, fired 10 s after the first, arrives 10 s after the defeat, time enough to retry.
  game::CoreConfig& core = *corvane::Managers::Resolve<game::MConfig>()->Core();
  const float distance = glm::length(head - gun->BulletSpawnPoint()->position());
  core.bulletSpeed = distance / 12.f;
  core.bulletLifeTime = 30.f;

  gun->Shoot.Execute(head);
  play_->RunUntil([] { return false; }, 10.0);
  gun->Shoot.Execute(head);
  ASSERT_TRUE(play_->RunUntil([&] { return Hero()->IsDied.Value(); }, 4.0)) << "the first bullet kills";
  ASSERT_TRUE(play_->RunUntil([&] { return !outcomes.empty(); }, 2.0));
  EXPECT_EQ(outcomes, std::vector<bool>{false});
  ASSERT_EQ(FlyingBullets(), 1) << "the second flies on past the dead hero";

  // The retry, as fast as a finger goes: continue, then play.
  ASSERT_EQ(play_->TapContinue(), "");
  ASSERT_TRUE(play_->RunUntil([] { return game::AtMainMenu(); }, 5.0));
  ASSERT_EQ(play_->TapPlay(), "");
  ASSERT_TRUE(play_->RunUntil([&] { return Hero() && !Hero()->IsDied.Value() && play_->Control() &&
                                           play_->Control()->CurrentPlacement && !play_->Control()->IsBlockInput.Value(); },
                              5.0));
  EXPECT_EQ(FlyingBullets(), 0) << "the lost round's bullet went back to the pool with its level";
  const engine::Vec3 newHead = Hero()->Ragdoll.Get()->Head()->transform().position();
  EXPECT_LT(glm::length(newHead - head), 0.3f) << "the new hero stands where the old one stood";

  // Past the time the old bullet would have reached the start perch.
  play_->RunUntil([] { return false; }, 12.0);
  EXPECT_FALSE(Hero()->IsDied.Value());
  EXPECT_EQ(outcomes, std::vector<bool>{false}) << "only the first round ended, and it was lost";
  EXPECT_TRUE(log_.Lines(engine::LogLevel::Error).empty()) << log_.Lines(engine::LogLevel::Error).front();
}

}  // namespace
}  // namespace gametest

#include "game/systems/cs_player_input_handling.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/core/ecs/entity.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_input_handler.hpp"
#include "tests/game/support/pointer_fixture.hpp"

namespace gametest {
namespace {

using engine::Vec2;
using game::CPlayerInputHandler;

class PlayerInputTest : public PointerTest {
 protected:
  void SetUp() override {
    MakeInput();
    auto systems = std::make_unique<engine::SceneObject>("Systems");
    systems->AddComponent<game::CSPlayerInputHandling>();
    engine().activeScene().Adopt(std::move(systems));
    Frames(1);
  }
  // A hero entity; it joins the system at the end of the frame it is built in.
  CPlayerInputHandler& Hero() {
    auto object = std::make_unique<engine::SceneObject>("Hero");
    auto& handler = object->AddComponent<CPlayerInputHandler>();
    object->AddComponent<corvane::Entity>();
    engine().activeScene().Adopt(std::move(object));
    Listen(handler);
    return handler;
  }
  void Listen(CPlayerInputHandler& h) {
    bag_ += h.OnBeginDrag.Subscribe([this](const Vec2& p) { begins.push_back(p); });
    bag_ += h.OnDrag.Subscribe([this](const Vec2& p) { drags.push_back(p); });
    bag_ += h.OnEndDrag.Subscribe([this](const Vec2& p) { ends.push_back(p); });
  }
  std::vector<Vec2> begins, drags, ends;

 private:
  engine::SubscriptionBag bag_;
};

TEST_F(PlayerInputTest, EveryDragEventReachesTheHeroWithItsScreenPosition) {
  Hero();
  Frames(1);
  BeginDrag({100.f, 200.f}, {30.f, 0.f});
  MoveBy({0.f, 40.f});
  Release();
  ASSERT_EQ(begins.size(), 1u);
  EXPECT_EQ(begins[0], Vec2(130.f, 200.f));
  ASSERT_EQ(drags.size(), 2u);
  EXPECT_EQ(drags[1], Vec2(130.f, 240.f));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0], Vec2(130.f, 240.f));
}

// The hero joins at the end of the frame it appears in: a drag under way by then is picked up from its
// next movement, without the begin it missed.
TEST_F(PlayerInputTest, ADragBegunBeforeTheHeroJoinedIsForwardedFromItsNextMovement) {
  BeginDrag({100.f, 200.f});
  Hero();
  Frames(1);
  EXPECT_TRUE(begins.empty());
  MoveBy({10.f, 0.f});
  Release();
  EXPECT_TRUE(begins.empty());
  EXPECT_EQ(drags.size(), 1u);
  EXPECT_EQ(ends.size(), 1u);
}

// Disabling the component ends the forwarding at once, before the entity leaves the system at the end
// of the frame; enabling it again brings it back when the entity re-enters.
TEST_F(PlayerInputTest, DisablingTheHandlerStopsTheForwardingAtOnce) {
  CPlayerInputHandler& handler = Hero();
  Frames(1);
  handler.Disable();
  BeginDrag({100.f, 200.f});
  EXPECT_TRUE(begins.empty());
  EXPECT_TRUE(drags.empty());
  handler.Enable();
  Frames(1);
  MoveBy({10.f, 0.f});
  EXPECT_EQ(drags.size(), 1u);
}

// CPlayer finds the ragdoll on its own object when it is created.
TEST_F(PlayerInputTest, ThePlayerFindsTheRagdollOnItsObject) {
  auto with = std::make_unique<engine::SceneObject>("With");
  auto& ragdoll = with->AddComponent<game::CCharacterRagdoll>();
  auto& player = with->AddComponent<game::CPlayer>();
  engine().activeScene().Adopt(std::move(with));
  EXPECT_EQ(player.Ragdoll.Get(), &ragdoll);
  auto without = std::make_unique<engine::SceneObject>("Without");
  auto& alone = without->AddComponent<game::CPlayer>();
  engine().activeScene().Adopt(std::move(without));
  EXPECT_EQ(alone.Ragdoll.Get(), nullptr);
  EXPECT_FALSE(alone.IsDied.Value());
}

}  // namespace
}  // namespace gametest

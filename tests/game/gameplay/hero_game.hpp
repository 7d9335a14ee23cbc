#pragma once
// Whole-game tests of the hero: the real game, headless on the simulated clock, with its shipped content,
// in a round of the training level, played through synthetic pointer events (engine::Input, the event
// system, the gesture manager), as a finger or the mouse plays it.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_core/aim_drag.hpp"
#include "game/app_core/aim_planner.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_core/main_menu_state.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/components/c_player_view.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "game/ui/uiw_gameplay.hpp"

namespace gametest {

class HeroGame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleEnabled(false);
    engine::Input::Reset();
    game::GameOptions o;
    o.headless = true;
    o.dataDir = "memory";
    o.seed = 11;
    app_ = std::make_unique<game::GameApp>(o);
    ASSERT_TRUE(RunUntil([] { return game::AtMainMenu(); }, 20.0));
    world_ = corvane::Managers::Resolve<game::MWorld>();
    camera_ = corvane::Managers::Resolve<game::MCamera>();
    game_ = corvane::Managers::Resolve<game::MGame>();
    ASSERT_TRUE(world_ && camera_ && game_);
    game_->LaunchRound().Forget();
    ASSERT_TRUE(RunUntil([&] { return hero() && control().CurrentPlacement && corvane::UIM::ResolveUIEntity<game::UIWGameplay>() &&
                                      corvane::UIM::ResolveUIEntity<game::UIWGameplay>()->gameObject().activeInHierarchy(); },
                         5.0));
    Frames(10);
  }
  void TearDown() override {
    engine::Input::Reset();
    app_.reset();
  }

  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const int frames = static_cast<int>(seconds * 60.0) + 1;
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      app_->engine().Step();
    }
    return done();
  }
  void Frames(int n) { app_->engine().RunFrames(n); }
  void Seconds(double s) { app_->engine().RunFor(s); }

  game::CPlayer* hero() const { return world_->Player.Value().Get(); }
  corvane::Entity& entity() const { return *hero()->gameObject().GetComponent<corvane::Entity>(); }
  game::CPlayerControl& control() const { return *hero()->gameObject().GetComponent<game::CPlayerControl>(); }
  game::CPlayerShooting& shooting() const { return *hero()->gameObject().GetComponent<game::CPlayerShooting>(); }
  engine::Animator& animator() const { return *hero()->gameObject().GetComponent<game::CPlayerView>()->Animator(); }
  game::MCamera& camera() const { return *camera_; }
  const game::CoreConfig& core() const { return *corvane::Managers::Resolve<game::MConfig>()->Core(); }
  engine::Animator* aimMarker() const {
    auto* w = corvane::UIM::ResolveUIEntity<game::UIWGameplay>();
    return w ? w->AimAnimator() : nullptr;
  }

  engine::SceneObject& Find(const std::string& name) const {
    engine::SceneObject* found = nullptr;
    world_->CurrentLevel.Value()->gameObject().ForEachInHierarchy([&](engine::SceneObject& o) {
      if (!found && o.GetName() == name) found = &o;
    });
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  game::VuvovuVavPlacement& Perch(const std::string& name) const {
    return *Find(name).GetComponent<game::VuvovuVavPlacement>();
  }

  // Pointer helpers: each pushes one event and runs one frame.
  engine::Vec2 Centre() const {
    return {static_cast<float>(engine::Screen::width()) * 0.5f, static_cast<float>(engine::Screen::height()) * 0.5f};
  }
  void Press(engine::Vec2 at) {
    pointer_ = at;
    engine::Input::PointerDown(at);
    Frames(1);
  }
  void MoveBy(engine::Vec2 by) {
    pointer_ += by;
    engine::Input::PointerMove(pointer_);
    Frames(1);
  }
  void Release() {
    engine::Input::PointerUp(pointer_);
    Frames(1);
  }
  // Presses below the centre and moves past the drag threshold: the drag begins, the camera unturned.
  void BeginDrag() {
    Press(Centre() - engine::Vec2(0.f, 200.f));
    MoveBy({0.f, 14.f});
  }
  // Turns the camera to `angles` by dragging in `frames` equal steps of an ongoing drag.
  void DragTo(engine::Vec2 angles, int frames = 12) {
    const engine::Vec2 turn = game::AimPlanner::TurnTo(camera(), angles);
    const engine::Vec2 drag = game::AimPlanner::DragFor(camera(), turn, 1.f / 60.f);
    for (int i = 0; i < frames; ++i) MoveBy(drag / static_cast<float>(frames));
  }
  void DragToward(const engine::Vec3& target, int frames = 12) {
    DragTo(game::AimPlanner::AnglesToward(camera(), target), frames);
  }
  // Drags from the current aim to `target` the way a player avoids sweeping over other targets: up over
  // the level, round to the target's side, down onto it (game::AimDrag); then holds the pointer there.
  void AimAt(const engine::Vec3& target) {
    BeginDrag();
    AimFrom(target, camera().Config()->minVerticalAngle);
  }
  // The same from below: down at the hero's feet, round, up onto the target (for a target on the
  // ground with perches above its line of sight).
  void AimFromBelow(const engine::Vec3& target) {
    BeginDrag();
    AimFrom(target, 65.f);
  }
  void AimFrom(const engine::Vec3& target, float sweepPitch) {
    game::AimDrag drag(camera(), target, sweepPitch);
    while (std::optional<engine::Vec2> move = drag.Next(camera(), 1.f / 60.f)) MoveBy(*move);
    Frames(3);
  }

  std::unique_ptr<game::GameApp> app_;
  game::MWorld* world_ = nullptr;
  game::MCamera* camera_ = nullptr;
  game::MGame* game_ = nullptr;
  engine::Vec2 pointer_{0.f};
};

}  // namespace gametest

// The autoplay bot plays a round the way a player does, through pointer events only: it starts the
// round from the menu, then aims at perches and fires the rope, jumping from perch to perch, at a
// phone's frame rate and at a slow machine's alike.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/input.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/autoplay.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"

namespace gametest {
namespace {

TEST(AutoplayTest, TheBotAimsAndFiresAtPerchesAndJumpsBetweenThem) {
  for (double step : {1.0 / 60.0, 1.0 / 20.0}) {
    SCOPED_TRACE(step);
    engine::Log::SetConsoleEnabled(false);
    engine::LogCapture log;
    engine::Input::Reset();
    game::GameOptions o;
    o.headless = true;
    o.dataDir = "memory";
    o.seed = 3;
    game::GameApp app(o);
    app.engine().SetSimulatedStep(step);
    game::Autoplay bot(app.engine());
    std::set<std::string> visited;
    const int frames = static_cast<int>(26.0 / step);
    for (int i = 0; i < frames; ++i) {
      app.engine().Step();
      auto* world = corvane::Managers::Resolve<game::MWorld>();
      game::CPlayer* hero = world ? world->Player.Value().Get() : nullptr;
      auto* control = hero ? hero->gameObject().GetComponent<game::CPlayerControl>() : nullptr;
      if (control && control->CurrentPlacement) visited.insert(control->CurrentPlacement->gameObject().GetName());
    }
    EXPECT_EQ(bot.roundsStarted(), 1);
    EXPECT_GE(bot.shots(), 4);
    EXPECT_GE(bot.jumps(), 3);
    EXPECT_GE(bot.jumps() + 1, bot.shots()) << "nearly every shot lands on a perch";
    EXPECT_GE(visited.size(), 4u) << "perch to perch around the level";
    int logged = 0;
    for (const std::string& line : log.Lines(engine::LogLevel::Info))
      logged += line.rfind("Autoplay: rope shot at 'Perch", 0) == 0;
    EXPECT_GE(logged, 4);
    engine::Input::Reset();
  }
}

}  // namespace
}  // namespace gametest

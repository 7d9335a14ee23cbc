// The autoplay bot plays the way a player does, through pointer events only: it starts the round from
// the menu, aims at guards (and perches when it must move) and fires the rope, and wins the training
// level by stealth, at a phone's frame rate and at a slow machine's alike.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/platform/input.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/autoplay/autoplay.hpp"

namespace gametest {
namespace {

TEST(AutoplayTest, TheBotWinsTheTrainingLevelByStealthAtAnyFrameRate) {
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
    int losses = 0;
    engine::SubscriptionBag watch;
    for (int i = 0; i < static_cast<int>(60.0 / step) && bot.rounds().empty(); ++i) {
      app.engine().Step();
      if (auto* game = corvane::Managers::Resolve<game::MGame>(); game && watch.Count() == 0)
        watch += game->OnRoundFinished.Subscribe([&](const bool& won) { losses += !won; });
    }
    ASSERT_EQ(bot.rounds().size(), 1u);
    EXPECT_TRUE(bot.rounds()[0].victory);
    EXPECT_EQ(bot.rounds()[0].level, 1) << "the round-end window's number";
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(bot.roundsStarted(), 1);
    EXPECT_EQ(bot.grabs(), 2) << "both sentries";
    int grabShots = 0;
    for (const std::string& line : log.Lines(engine::LogLevel::Info))
      grabShots += line.rfind("Autoplay: rope shot at 'Sentry", 0) == 0;
    EXPECT_EQ(grabShots, 2);
    EXPECT_TRUE(log.Lines(engine::LogLevel::Error).empty()) << log.Lines(engine::LogLevel::Error).front();
    engine::Input::Reset();
  }
}

}  // namespace
}  // namespace gametest

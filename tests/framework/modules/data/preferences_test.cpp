/*
 * Checks how long the store behind `Preferences` lives: a default one lasts for one engine, an
 * installed one until the next `Install`.
 */
#include "framework/modules/data/preferences.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace datatest {
namespace {

using corvane::Preferences;

TEST(Preferences, TheDefaultStoreIsMemoryOnlyAndFreshForEachEngine) {
  engine::LogCapture quiet;
  engine::Log::SetConsoleEnabled(false);
  // An installed store outlives engines, so one left by an earlier test would still be in use here
  // without this call.
  Preferences::Install(nullptr);
  {
    engine::Engine first;
    EXPECT_FALSE(Preferences::Store().IsPersistent());
    Preferences::Store().SetInt("Level", 3);
    EXPECT_EQ(Preferences::Store().GetInt("Level"), 3) << "the same store for the whole session";
  }
  engine::Engine second;
  EXPECT_FALSE(Preferences::Store().HasKey("Level"));
}

TEST(Preferences, AnInstalledStoreStaysAcrossEnginesUntilReplaced) {
  engine::LogCapture quiet;
  engine::Log::SetConsoleEnabled(false);
  auto mine = std::make_unique<engine::PreferenceStore>();
  // Taken before the move, which empties `mine`; the address later identifies the store.
  engine::PreferenceStore* installed = mine.get();
  Preferences::Install(std::move(mine));
  {
    engine::Engine first;
    Preferences::Store().SetInt("Level", 4);
  }
  {
    engine::Engine second;
    EXPECT_EQ(&Preferences::Store(), installed);
    EXPECT_EQ(Preferences::Store().GetInt("Level"), 4);
    // `Install` hands the replaced store back, so `back` owns it from here.
    std::unique_ptr<engine::PreferenceStore> back = Preferences::Install(nullptr);
    EXPECT_EQ(back.get(), installed);
    EXPECT_FALSE(Preferences::Store().HasKey("Level"));
  }
}

}  // namespace
}  // namespace datatest

/*
 * Checks how MData moves nine saved values between its observable fields and the preference store.
 * Set-up reads each key or falls back to a default and writes it; later assignments go straight to
 * the store in memory, and a change of Level also flushes the store to disk. The tests tell the
 * two apart by reading store() for the live values and ReadFile() for what a new process would
 * find.
 */
#include "game/app_managers/m_data.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::PreferenceType;

class MDataTest : public ServicesTest {};

struct Key {
  std::string name;
  int value;
};

// The nine keys with their first-run values; every one is stored as an integer.
const std::vector<Key> kFirstRun = {{"SoundEnabled", 1},  {"VibrationEnabled", 1}, {"Level", 0},
                                    {"Money", 0},         {"TutorialCompleted", 0}, {"GamesPlayed", 0},
                                    {"RoundsPlayed", 0},  {"WinsInARow", 0},       {"LosesInARow", 0}};

TEST_F(MDataTest, FirstRunTakesTheDefaultsAndWritesAllNineKeysAtOnce) {
  game::MData& d = MakeData();
  EXPECT_EQ(corvane::Managers::Resolve<game::MData>(), &d) << "registers in the frame it is enabled";
  EXPECT_TRUE(d.SoundEnabled.Value());
  EXPECT_TRUE(d.VibrationEnabled.Value());
  EXPECT_EQ(d.Level.Value(), 0);
  EXPECT_EQ(d.Money.Value(), 0);
  EXPECT_FALSE(d.TutorialCompleted.Value());
  EXPECT_EQ(d.GamesPlayed.Value(), 0);
  EXPECT_EQ(d.RoundsPlayed.Value(), 0);
  EXPECT_EQ(d.WinsInARow.Value(), 0);
  EXPECT_EQ(d.LosesInARow.Value(), 0);
  // The count together with the loop below rules out a stray tenth key as well as a missing one.
  EXPECT_EQ(store().KeyCount(), kFirstRun.size());
  for (const Key& k : kFirstRun) {
    EXPECT_EQ(store().TypeOf(k.name), std::optional(PreferenceType::Int)) << k.name;
    EXPECT_EQ(store().GetInt(k.name), std::optional(k.value)) << k.name;
  }
}

TEST_F(MDataTest, StoredValuesWinOverTheDefaults) {
  // Filled in before MakeData, because the manager takes its values during set-up. WinsInARow is
  // left unset and falls back to 0.
  store().SetInt("SoundEnabled", 0);
  store().SetInt("VibrationEnabled", 2);  // another writer: any non-zero integer is true
  store().SetInt("Level", 7);
  store().SetInt("Money", 120);
  store().SetInt("TutorialCompleted", 1);
  store().SetInt("LosesInARow", 2);
  game::MData& d = MakeData();
  EXPECT_FALSE(d.SoundEnabled.Value()) << "a stored 0 starts the game muted";
  EXPECT_TRUE(d.VibrationEnabled.Value());
  EXPECT_EQ(d.Level.Value(), 7);
  EXPECT_EQ(d.Money.Value(), 120);
  EXPECT_TRUE(d.TutorialCompleted.Value());
  EXPECT_EQ(d.LosesInARow.Value(), 2);
  EXPECT_EQ(d.WinsInARow.Value(), 0);
}

TEST_F(MDataTest, EveryChangeIsWrittenAtOnceButOnlyTheLevelIsFlushedAtOnce) {
  game::MData& d = MakeData();
  // Puts the first-run values on disk, giving the file a known Money of 0 and SoundEnabled of 1 to
  // compare with.
  store().Save();
  d.Money = 5;
  d.SoundEnabled = false;
  d.RoundsPlayed = 3;
  EXPECT_EQ(store().GetInt("Money"), std::optional(5));
  EXPECT_EQ(store().GetInt("SoundEnabled"), std::optional(0));
  // Not flushed: a process killed now would come back with the old values.
  EXPECT_EQ(ReadFile()->GetInt("Money"), std::optional(0));
  EXPECT_EQ(ReadFile()->GetInt("SoundEnabled"), std::optional(1));

  d.Level = d.Level.Value() + 1;
  // The level flush takes every pending change with it.
  auto file = ReadFile();
  EXPECT_EQ(file->GetInt("Level"), std::optional(1));
  EXPECT_EQ(file->GetInt("Money"), std::optional(5));
  EXPECT_FALSE(store().HasUnsavedChanges());
}

TEST_F(MDataTest, TheNextRunReadsWhatThisRunSaved) {
  {
    game::MData& d = MakeData();
    d.Level = 4;
    d.VibrationEnabled = false;
    // Setting Level flushed on its own, but VibrationEnabled changed after that and is still
    // pending, so it needs this call to reach the file.
    store().Save();
    engine::Engine::DestroyNow(d.gameObject());
  }
  auto next = ReadFile();
  EXPECT_EQ(next->GetInt("Level"), std::optional(4));
  EXPECT_EQ(next->GetInt("VibrationEnabled"), std::optional(0));
}

}  // namespace
}  // namespace gametest

/*
 * Checks the haptics services through what they record or log, not through a real device.
 * RecordingHaptics stands in for the hardware and keeps the requests that got through, while the
 * fixture's log shows the warnings. The installed service is shared through Haptics::Current(), so
 * a test that replaces it has to put the earlier one back.
 */
#include "engine/platform/haptics.hpp"

#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/sdl_haptics.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using HapticsTest = testing::EngineTest;

TEST_F(HapticsTest, PatternsPlayOnlyWhereSupportedAndNeverFallBackToVibration) {
  RecordingHaptics plain(false, true);
  plain.Play(HapticKind::Success);
  EXPECT_TRUE(plain.requests().empty());

  RecordingHaptics patterned(true, true);
  patterned.Play(HapticKind::HeavyImpact);
  patterned.Play(HapticKind::None);  // "none" plays nothing
  ASSERT_EQ(patterned.requests().size(), 1u);
  EXPECT_EQ(patterned.requests()[0].kind, HapticRequest::Kind::Pattern);
  EXPECT_EQ(patterned.requests()[0].pattern, HapticKind::HeavyImpact);
}

TEST_F(HapticsTest, VibrationsKeepTheirDurationAndAmplitudeAndBadValuesAreHandled) {
  RecordingHaptics h;
  // Why each row: an ordinary request; the smallest amplitude; no duration (nothing to do); amplitudes
  // outside the device's range (clamped, with a warning).
  struct Row {
    int ms, amplitude;
    bool plays;
    int expectedAmplitude;
    bool warns;
  };
  // The 999 row must stay last: the log is cleared before each row, and the check after the loop
  // reads the warning that this row leaves behind.
  const Row rows[] = {{40, 120, true, 120, false}, {10, 1, true, 1, false}, {0, 100, false, 0, false},
                      {-5, 100, false, 0, false},  {10, 0, true, 1, true},  {10, 999, true, 255, true}};
  for (const Row& r : rows) {
    h.Clear();
    log().Clear();
    h.Vibrate(r.ms, r.amplitude);
    // An assertion that stops the test, since requests()[0] below needs an element.
    ASSERT_EQ(h.requests().size(), r.plays ? 1u : 0u) << r.ms << " ms at " << r.amplitude;
    if (r.plays) {
      EXPECT_EQ(h.requests()[0].kind, HapticRequest::Kind::Vibration);
      EXPECT_EQ(h.requests()[0].milliseconds, r.ms);
      EXPECT_EQ(h.requests()[0].amplitude, r.expectedAmplitude);
    }
    EXPECT_EQ(log().Lines(LogLevel::Warning).size(), r.warns ? 1u : 0u) << r.amplitude;
  }
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "[Haptics]: amplitude 999 is outside 1..255; using 255"));
}

TEST_F(HapticsTest, TheDefaultServiceTouchesNoDeviceAndAnInstalledOneReplacesIt) {
  EXPECT_FALSE(Haptics::Current().SupportsPatterns());
  auto fake = std::make_unique<RecordingHaptics>(true, true);
  // The raw pointer is taken before the move empties fake; it stays usable while the service is
  // installed.
  RecordingHaptics* seen = fake.get();
  auto previous = Haptics::Install(std::move(fake));
  Haptics::Current().Play(HapticKind::Selection);
  EXPECT_EQ(seen->requests().size(), 1u);
  // Puts the earlier service back so that later tests do not play into this fake. From here on
  // seen is compared by address and no longer dereferenced.
  Haptics::Install(std::move(previous));
  EXPECT_NE(&Haptics::Current(), seen);
}

TEST_F(HapticsTest, SdlHapticsWithoutADeviceReportsUnsupportedAndStaysQuiet) {
  SdlHaptics h;
  // With a real rumble device the calls below would make it vibrate, and the expectations describe
  // a machine without one.
  if (h.IsAvailable()) GTEST_SKIP() << "this machine has a rumble device";
  EXPECT_FALSE(h.SupportsPatterns());
  h.Vibrate(50, 200);
  h.Play(HapticKind::Success);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
  EXPECT_TRUE(log().Lines(LogLevel::Warning).empty());
}

}  // namespace
}  // namespace engine

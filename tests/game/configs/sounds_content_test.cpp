// The shipped sound and vibration assets: an entry for every type, clips that start and end at
// silence without clipping, and a music bed long enough not to wear on a player in a ten-minute session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/asset_database.hpp"
#include "engine/platform/haptics.hpp"
#include "game/configs/sounds_config.hpp"
#include "game/configs/vibrations_config.hpp"

namespace gametest {
namespace {

float Peak(const std::vector<float>& s) {
  float peak = 0.f;
  for (float v : s) peak = std::max(peak, std::abs(v));
  return peak;
}

double Rms(const std::vector<float>& s) {
  double sum = 0.0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

TEST(ShippedSounds, EveryEffectHasAShortCleanClip) {
  engine::AssetDatabase assets;
  auto config = assets.Load<game::SoundsConfig>("configs/sounds.asset.json");
  ASSERT_NE(config, nullptr);
  for (game::SoundTypes type : engine::EnumValues<game::SoundTypes>()) {
    const std::string name(engine::EnumName(type));
    auto entry = config->Sounds.find(type);
    ASSERT_NE(entry, config->Sounds.end()) << name;
    const auto& clip = entry->second.Clip;
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_GT(entry->second.Volume, 0.f) << name;
    EXPECT_LE(entry->second.Volume, 1.f) << name;
    const auto& s = clip->samples();
    ASSERT_FALSE(s.empty()) << name;
    EXPECT_GT(clip->length(), 0.02) << name;
    EXPECT_LT(clip->length(), 2.5) << name << ": effects overlap, long ones pile up";
    EXPECT_LE(Peak(s), 0.98f) << name;
    EXPECT_GT(Peak(s), 0.1f) << name;
    EXPECT_LT(std::abs(s.front()), 0.01f) << name << " starts with a click";
    EXPECT_LT(std::abs(s.back()), 0.01f) << name << " ends with a click";
  }
}

TEST(ShippedSounds, TheMusicBedLoopsSeamlesslyAndStaysUnderTheEffects) {
  engine::AssetDatabase assets;
  auto config = assets.Load<game::SoundsConfig>("configs/sounds.asset.json");
  ASSERT_NE(config, nullptr);
  for (game::MusicTypes type : engine::EnumValues<game::MusicTypes>()) {
    auto entry = config->Music.find(type);
    ASSERT_NE(entry, config->Music.end()) << engine::EnumName(type);
    const auto& clip = entry->second.Clip;
    ASSERT_NE(clip, nullptr);
    const auto& s = clip->samples();
    ASSERT_GT(s.size(), 2u);
    // Ten minutes hear it at most ten times.
    EXPECT_GE(clip->length(), 60.0);
    EXPECT_LE(Peak(s), 0.98f);
    // The seam: the jump from the last sample to the first is no larger than the clip's own steps.
    float largestStep = 0.f;
    for (std::size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    // A bed, not a lead: its played level is well under the loudest effect's.
    const double music = Rms(s) * entry->second.Volume;
    const auto& shot = config->Sounds.at(game::SoundTypes::Shoot);
    EXPECT_LT(music, Peak(shot.Clip->samples()) * shot.Volume * 0.5);
  }
}

TEST(ShippedVibrations, EveryTypeHasAPatternAndAPlainFallbackTheDeviceTakes) {
  engine::AssetDatabase assets;
  auto config = assets.Load<game::VibrationsConfig>("configs/vibrations.asset.json");
  ASSERT_NE(config, nullptr);
  for (game::VibrationsTypes type : engine::EnumValues<game::VibrationsTypes>()) {
    const std::string name(engine::EnumName(type));
    auto entry = config->Vibrations.find(type);
    ASSERT_NE(entry, config->Vibrations.end()) << name;
    const game::VibrationParameters& p = entry->second;
    EXPECT_NE(p.HapticType, engine::HapticKind::None) << name;
    if (p.UseCustom) {
      EXPECT_GE(p.Duration, 1) << name;
      EXPECT_LE(p.Duration, 500) << name;
      EXPECT_GE(p.Strength, 1) << name;
      EXPECT_LE(p.Strength, engine::Haptics::kMaxAmplitude) << name;
    }
  }
  // The two outcomes feel different on a phone without patterns as well.
  const auto& win = config->Vibrations.at(game::VibrationsTypes::RoundWin);
  const auto& lose = config->Vibrations.at(game::VibrationsTypes::RoundLose);
  EXPECT_NE(win.HapticType, lose.HapticType);
  EXPECT_TRUE(win.UseCustom && lose.UseCustom);
  EXPECT_NE(win.Duration, lose.Duration);
}

}  // namespace
}  // namespace gametest

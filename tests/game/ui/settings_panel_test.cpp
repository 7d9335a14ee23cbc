#include "game/ui/uip_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/platform/key_presses.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_sound.hpp"
#include "game/app_managers/m_vibrations.hpp"
#include "game/ui/back_button.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "tests/game/ui/screens_fixture.hpp"

namespace gametest {
namespace {

// The settings panel as the main window shows it, with the sound and vibration managers listening.
class SettingsPanelTest : public ScreensTest {
 protected:
  game::UIPSettings& ShowMenu() {
    MakeGameScreens();
    MakeSoundAndVibrations();
    OpenMenu();
    return Panel();
  }
  void OpenMenu() {
    corvane::UIM::OpenWindow<game::UIWMain>().Forget();
    Frames(1);
  }
  game::UIPSettings& Panel() { return Entity<game::UIPSettings>(); }
  engine::SceneObject& Part(const std::string& path) { return Child(Panel().gameObject(), "SafeArea/" + path); }
  engine::Color Icon(const std::string& button) { return Get<engine::Image>(Part("OpenedPart/" + button), "Icon").color(); }
  bool Opened() { return Part("OpenedPart").activeInHierarchy(); }
  std::optional<int> Stored(const char* key) { return store().GetInt(key); }

  // The colours the shipped panel gives its icons.
  const engine::Color on_ = engine::Color(0x5B / 255.f, 0xE3 / 255.f, 0x7D / 255.f, 1.f);
  const engine::Color off_ = engine::Color(0x56 / 255.f, 0x60 / 255.f, 0x6F / 255.f, 1.f);
};

void ExpectColor(const engine::Color& actual, const engine::Color& expected) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-3f) << "channel " << i;
}

// The icons show the saved switches from the panel's creation on, before it is ever shown.
TEST_F(SettingsPanelTest, IconsShowTheSavedSwitchesBeforeTheFirstShowing) {
  store().SetInt("SoundEnabled", 0);
  MakeGameScreens();
  ASSERT_FALSE(Shown(Panel()));
  ExpectColor(Icon("SoundButton"), off_);
  ExpectColor(Icon("VibrationButton"), on_);
}

// Folded on every showing; the settings button unfolds and folds it, and a panel hidden while unfolded
// comes back folded and still answers its button.
TEST_F(SettingsPanelTest, ThePanelAlwaysShowsFolded) {
  game::UIPSettings& panel = ShowMenu();
  ASSERT_TRUE(Shown(panel)) << "the main window lists it";
  EXPECT_FALSE(Opened());
  Tap(Part("SettingsButton"));
  EXPECT_TRUE(Opened());
  EXPECT_TRUE(panel.IsOpened());
  Tap(Part("SettingsButton"));
  EXPECT_FALSE(Opened());
  Tap(Part("SettingsButton"));

  corvane::UIM::OpenWindow<game::UIWGameplay>().Forget();
  Frames(1);
  EXPECT_FALSE(Shown(panel)) << "the gameplay window does not list it";
  OpenMenu();
  EXPECT_FALSE(Opened());
  EXPECT_FALSE(panel.IsOpened());
  Tap(Part("SettingsButton"));
  EXPECT_TRUE(Opened());
}

// A switch flips the saved setting, which is written at once and obeyed at once by the manager behind
// it; the icon follows. Pressing twice restores both.
TEST_F(SettingsPanelTest, TheSwitchesFlipPersistAndActAtOnce) {
  ShowMenu();
  auto& sound = Registered<game::MSound>();
  auto& vibrations = Registered<game::MVibrations>();
  Tap(Part("SettingsButton"));

  Tap(Part("OpenedPart/SoundButton"));
  EXPECT_FALSE(Data().SoundEnabled.Value());
  EXPECT_EQ(Stored("SoundEnabled"), 0);
  EXPECT_FALSE(sound.SoundEnabled.Value());
  EXPECT_TRUE(sound._musicSource->mute()) << "the music is silenced where it stands";
  ExpectColor(Icon("SoundButton"), off_);
  Tap(Part("OpenedPart/SoundButton"));
  EXPECT_TRUE(Data().SoundEnabled.Value());
  EXPECT_EQ(Stored("SoundEnabled"), 1);
  EXPECT_FALSE(sound._musicSource->mute());
  ExpectColor(Icon("SoundButton"), on_);

  Tap(Part("OpenedPart/VibrationButton"));
  EXPECT_FALSE(Data().VibrationEnabled.Value());
  EXPECT_EQ(Stored("VibrationEnabled"), 0);
  EXPECT_FALSE(vibrations.VibrationsEnabled.Value());
  ExpectColor(Icon("VibrationButton"), off_);
  Tap(Part("OpenedPart/VibrationButton"));
  EXPECT_TRUE(Data().VibrationEnabled.Value());
  EXPECT_EQ(Stored("VibrationEnabled"), 1);
  ExpectColor(Icon("VibrationButton"), on_);
}

// Every press of the panel's buttons clicks (sound and vibration) with the switches as they were before
// it: switching vibration off still buzzes, switching it back on does not, and later clicks buzz again.
TEST_F(SettingsPanelTest, AClickFeelsTheSwitchesAsTheyWereBeforeThePress) {
  ShowMenu();
  Tap(Part("SettingsButton"));
  const std::size_t before = haptics().requests().size();
  EXPECT_GT(before, 0u) << "the settings button itself clicked";
  Tap(Part("OpenedPart/VibrationButton"));
  EXPECT_EQ(haptics().requests().size(), before + 1);
  Tap(Part("OpenedPart/VibrationButton"));
  EXPECT_EQ(haptics().requests().size(), before + 1);
  Tap(Part("SettingsButton"));
  EXPECT_EQ(haptics().requests().size(), before + 2);
}

// The rate button opens this game's page of the store.
TEST_F(SettingsPanelTest, RateUsOpensTheStorePage) {
  ShowMenu();
  Tap(Part("SettingsButton"));
  Tap(Part("OpenedPart/RateButton"));
  ASSERT_EQ(opener().opened().size(), 1u);
  const std::string& url = opener().opened().front();
  const std::string tail = "/store/apps/details?id=" + engine::AppSettings::Current().packageIdentifier();
  EXPECT_EQ(url.substr(url.size() - tail.size()), tail);
}

// A panel made without a sound switch still folds, switches vibration and opens the store page.
TEST_F(SettingsPanelTest, APanelWithoutASoundSwitchDoesTheRest) {
  std::vector<engine::AssetRef<engine::Template>> templates;
  for (const auto& entry : assets().Load<corvane::UIConfig>("ui/game_ui.asset.json")->UIEntities)
    templates.push_back(entry.Prefab->contentPath() != "ui/settings_panel.prefab.json"
                            ? entry.Prefab
                            : Variant("ui/settings_panel.prefab.json",
                                      {{"", {{"components", {{{"type", "game::UIPSettings"}, {"_soundButton", nullptr}}}}}},
                                       {"SafeArea/OpenedPart/SoundButton", {{"active", false}}}}));
  MakeScreens(std::move(templates));
  OpenMenu();
  const engine::Color untouched = Icon("SoundButton");
  Data().SoundEnabled = false;
  EXPECT_EQ(Icon("SoundButton"), untouched) << "no switch, no icon to follow";

  Tap(Part("SettingsButton"));
  EXPECT_TRUE(Opened());
  Tap(Part("OpenedPart/VibrationButton"));
  EXPECT_FALSE(Data().VibrationEnabled.Value());
  Tap(Part("OpenedPart/RateButton"));
  EXPECT_EQ(opener().opened().size(), 1u);
  Tap(Part("SettingsButton"));
  EXPECT_FALSE(Opened());
}

// The phone's back button folds the open panel and nothing else; a folded panel lets it pass.
TEST_F(SettingsPanelTest, TheBackButtonFoldsTheOpenPanel) {
  game::UIPSettings& panel = ShowMenu();
  Tap(Part("SettingsButton"));
  ASSERT_TRUE(Opened());
  engine::KeyPresses::Raise("Escape");
  EXPECT_FALSE(Opened());
  EXPECT_FALSE(panel.IsOpened());
  EXPECT_TRUE(CurrentWindowIs(game::UIWMain::StaticType()));
  EXPECT_FALSE(game::BackButton::Press()) << "folded: the press is not used";
  Tap(Part("SettingsButton"));
  EXPECT_TRUE(Opened()) << "the button still unfolds it";
}

}  // namespace
}  // namespace gametest

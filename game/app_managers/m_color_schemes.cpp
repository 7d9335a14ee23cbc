/*
 * Recolours materials to match the current scheme and gives them their own colours back when the
 * manager is disabled. ManagerInitialization picks and applies a first scheme, then binds one of
 * three triggers according to the config. A trigger only assigns _currentColorScheme; the
 * subscription to that value does the recolouring. A forced scheme is applied once, with no
 * trigger bound. _defaultMatColors remembers the colours to put back, so restoring has to come
 * before it is refilled.
 */
#include "game/app_managers/m_color_schemes.hpp"

#include <stdexcept>
#include <string>

#include "engine/core/log.hpp"
#include "framework/core/extensions/enum_extension.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"

namespace game {

void MColorSchemes::VisitFields(engine::FieldVisitor& v) {
  Manager<MColorSchemes>::VisitFields(v);
  v.Field("_schemesConfig", _schemesConfig);
}

ColorSchemes MColorSchemes::SchemeForLevel(int level, int interval) {
  // An interval of zero would divide by zero below.
  if (interval <= 0) return ColorSchemes::ColorScheme1;
  const int count = corvane::EnumExtension::EntriesCount<ColorSchemes>();
  // With 4 schemes and an interval of 5, level 12 gives 2 and level 20 wraps to 0. The remainder
  // keeps the sign, so level -7 gives -1, which the next line lifts to 3.
  int index = (level / interval) % count;
  if (index < 0) index += count;
  return static_cast<ColorSchemes>(index);
}

int MColorSchemes::SavedLevel() const {
  MData* data = _data.Get();
  // Without the data manager the progression starts from level 0.
  return data ? data->Level.Value() : 0;
}

engine::Task<> MColorSchemes::ManagerInitialization() {
  if (!_schemesConfig) {
    engine::Log::Error("[ColorSchemesManager]: color schemes config is not stated");
    AbortRegistration();
    co_return;
  }
  // The config may be swapped between enables; this initialisation works with the one it found.
  const engine::AssetRef<ColorSchemesConfig> config = _schemesConfig;
  // Tested after each wait, so that a run whose set-up has ended binds nothing.
  const SetUp stillOurs = CurrentSetUp();

  _data = co_await corvane::Managers::ResolveAsync<MData>();
  if (!stillOurs) co_return;

  if (config->ForceSpecificScheme) {
    _currentColorScheme = config->ForcedScheme;
    ApplyColorSchemeToMaterials();
    co_return;
  }

  _currentColorScheme = config->ChangeLogic == ColorSchemeChangeLogic::ChangeWithLevelProgression
                            ? SchemeForLevel(SavedLevel(), config->Interval)
                            : corvane::EnumExtension::RandomFrom<ColorSchemes>();
  // Applied directly, before the remaining waits, so the colours do not depend on the world and
  // game lookups. The subscription skips the current value, which would otherwise be applied
  // twice.
  ApplyColorSchemeToMaterials();
  LifetimeDisposables.Add(
      _currentColorScheme.SkipCurrent().Subscribe([this](const ColorSchemes&) { ApplyColorSchemeToMaterials(); }));

  _world = co_await corvane::Managers::ResolveAsync<MWorld>();
  if (!stillOurs) co_return;
  _game = co_await corvane::Managers::ResolveAsync<MGame>();
  if (!stillOurs) co_return;

  switch (config->ChangeLogic) {
    case ColorSchemeChangeLogic::RandomEveryLevel:
      BindRandomEveryLevel();
      break;
    case ColorSchemeChangeLogic::RandomEveryXCompletedLevels:
      BindRandomEveryXCompletedLevels();
      break;
    case ColorSchemeChangeLogic::ChangeWithLevelProgression:
      BindChangeWithLevelProgression();
      break;
    default:
      throw std::out_of_range("ChangeLogic: no colour scheme change logic has the value " +
                              std::to_string(static_cast<int>(config->ChangeLogic)));
  }
}

void MColorSchemes::OnManagerDisable() { RestoreMaterialsDefaultColors(); }

void MColorSchemes::SwitchToAnotherRandomScheme() {
  // Leaving out the current scheme guarantees a visible switch to a different value.
  _currentColorScheme = corvane::EnumExtension::RandomFromWithExclude(_currentColorScheme.Value());
}

void MColorSchemes::BindRandomEveryLevel() {
  MWorld* world = _world.Get();
  if (!world) return;  // its lookup timed out, with its own error lines
  LifetimeDisposables.Add(world->LevelReloading.Subscribe([this] { SwitchToAnotherRandomScheme(); }));
}

void MColorSchemes::BindRandomEveryXCompletedLevels() {
  winsWithoutChange_ = 0;
  changePending_ = false;
  MWorld* world = _world.Get();
  MGame* game = _game.Get();
  if (game) {
    // A win only marks the change as due; the switch waits for the next level reload. With an
    // interval of 3 the third win sets the mark, and the reload after it switches and counts from
    // 0 again. A defeat neither counts nor resets the count.
    LifetimeDisposables.Add(game->OnRoundFinished.Subscribe([this](const bool& victory) {
      if (!victory) return;
      ++winsWithoutChange_;
      if (_schemesConfig && winsWithoutChange_ >= _schemesConfig->Interval) changePending_ = true;
    }));
  }
  if (world) {
    LifetimeDisposables.Add(world->LevelReloading.Subscribe([this] {
      if (!changePending_) return;
      winsWithoutChange_ = 0;
      changePending_ = false;
      SwitchToAnotherRandomScheme();
    }));
  }
}

void MColorSchemes::BindChangeWithLevelProgression() {
  MWorld* world = _world.Get();
  if (!world) return;
  LifetimeDisposables.Add(world->LevelReloading.Subscribe([this] {
    _currentColorScheme = SchemeForLevel(SavedLevel(), _schemesConfig ? _schemesConfig->Interval : 1);
  }));
}

void MColorSchemes::ApplyColorSchemeToMaterials() {
  // Must come before caching: a material red under the old scheme would otherwise have red
  // recorded as its own colour. It also resets materials that the new scheme leaves out, and if no
  // scheme is found they simply keep their own colours.
  RestoreMaterialsDefaultColors();
  if (!_schemesConfig) return;
  auto entry = _schemesConfig->MaterialsSchemes.find(_currentColorScheme.Value());
  if (entry == _schemesConfig->MaterialsSchemes.end() || !entry->second) return;
  const ColorScheme& scheme = *entry->second;
  CacheMaterialsDefaultColors(scheme);
  for (const MaterialColor& color : scheme.SchemeColors)
    if (color.TargetMaterial) color.TargetMaterial->SetColor(color.ShemeColor);
}

void MColorSchemes::RestoreMaterialsDefaultColors() {
  for (auto& [material, color] : _defaultMatColors)
    if (material) material->SetColor(color);
}

void MColorSchemes::CacheMaterialsDefaultColors(const ColorScheme& scheme) {
  _defaultMatColors.clear();
  // What can be put back is decided by this list, while the colouring goes by SchemeColors, so a
  // material has to be in both to be restored.
  for (const auto& material : scheme.ColoredMaterialsList)
    if (material) _defaultMatColors.emplace_back(material, material->color());
}

}  // namespace game

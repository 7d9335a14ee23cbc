#pragma once
// MColorSchemes: the colour scheme the levels wear, and when it changes (ColorSchemesConfig).
//
// The scheme is chosen when the manager initialises and then changes only by the configured logic,
// always while a level is being reloaded (after the old level was cleared, before the new one is built),
// never when a scheme is forced. Each change restores the colours the previous scheme overwrote, saves
// the current colours of the new scheme's materials and recolours them, so materials never accumulate
// changes; disabling the manager restores the saved colours. Pictures follow CurrentColorScheme through
// their own systems.
//
// Lines are written as "[ColorSchemesManager]: ...", straight to the engine's log.

#include <utility>
#include <vector>

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/observable_value.hpp"
#include "engine/render/material.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/configs/color_schemes.hpp"
#include "game/configs/color_schemes_config.hpp"

namespace game {

class MData;
class MGame;
class MWorld;

class MColorSchemes final : public corvane::Manager<MColorSchemes> {
  ENGINE_OBJECT(MColorSchemes, corvane::Manager<MColorSchemes>)

 public:
  // Scene setting, read at each initialisation.
  engine::AssetRef<ColorSchemesConfig> _schemesConfig;

  // A new subscriber hears the current scheme at once.
  const engine::ReadOnlyObservableValue<ColorSchemes>& CurrentColorScheme() const { return _currentColorScheme; }

  // The scheme of a saved level under ChangeWithLevelProgression: (level / interval) mod the number of
  // schemes; an interval of 0 or less gives the first scheme.
  static ColorSchemes SchemeForLevel(int level, int interval);

  void VisitFields(engine::FieldVisitor& v) override;

 protected:
  engine::Task<> ManagerInitialization() override;
  void OnManagerDisable() override;

 private:
  void BindRandomEveryLevel();
  void BindRandomEveryXCompletedLevels();
  void BindChangeWithLevelProgression();
  void SwitchToAnotherRandomScheme();
  int SavedLevel() const;

  void ApplyColorSchemeToMaterials();
  void RestoreMaterialsDefaultColors();
  void CacheMaterialsDefaultColors(const ColorScheme& scheme);

  engine::ObservableValue<ColorSchemes> _currentColorScheme{ColorSchemes::ColorScheme1};
  // The colours the current scheme's materials had before it recoloured them, in list order.
  std::vector<std::pair<engine::AssetRef<engine::Material>, engine::Color>> _defaultMatColors;
  engine::Ref<MData> _data;
  engine::Ref<MGame> _game;
  engine::Ref<MWorld> _world;
  // RandomEveryXCompletedLevels: wins since the last change, and a change waiting for the next load.
  int winsWithoutChange_ = 0;
  bool changePending_ = false;
};

}  // namespace game

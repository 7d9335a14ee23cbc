/*
 * Looks the vibration manager up anew on each call and keeps no pointer; without one the request
 * is dropped, not played later.
 */
#include "game/app_managers/vibrations.hpp"

#include "engine/core/log.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_vibrations.hpp"

namespace game {

void Vibrations::PlayVibration(VibrationsTypes vibrationType) {
  MVibrations* vibrations = corvane::Managers::Resolve<MVibrations>();
  if (!vibrations) {
    engine::Log::Error("[MVibration]: Action failed. Vibration Manager is not initialized yet.");
    return;
  }
  vibrations->PlayVibration(vibrationType);
}

}  // namespace game

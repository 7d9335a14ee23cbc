/*
 * Forwards play requests to whichever sound manager resolves at that moment; a request made while
 * none does is dropped, not queued.
 */
#include "game/app_managers/sound.hpp"

#include "engine/core/log.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_sound.hpp"

namespace game {

namespace {
// Null means the error line is already written, so callers just skip.
MSound* Manager() {
  MSound* sound = corvane::Managers::Resolve<MSound>();
  if (!sound) engine::Log::Error("[MSound]: Action failed. Sound Manager is not initialized yet.");
  return sound;
}
}  // namespace

void Sound::PlaySound(SoundTypes soundType) {
  if (MSound* sound = Manager()) sound->PlaySound(soundType);
}

void Sound::PlayMusic(MusicTypes musicType) {
  if (MSound* sound = Manager()) sound->PlayMusic(musicType);
}

}  // namespace game

/*
 * Plays vibrations through SDL's rumble on the first haptic device that supports it. The
 * constructor picks that device and DoVibrate() uses it; without one, requests are dropped.
 */
#include "engine/platform/sdl_haptics.hpp"

#include <SDL.h>

#include <string>

#include "engine/core/log.hpp"

namespace engine {

void SdlHaptics::Closer::operator()(_SDL_Haptic* h) const { SDL_HapticClose(h); }

SdlHaptics::SdlHaptics() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    Log::Info(std::string("[Haptics]: no haptics subsystem (") + SDL_GetError() + "); vibrations are off");
    return;
  }
  subsystem_ = true;
  for (int i = 0; i < SDL_NumHaptics(); ++i) {
    // A device that fails either rumble test is closed by h before the next is tried.
    std::unique_ptr<_SDL_Haptic, Closer> h(SDL_HapticOpen(i));
    if (h && SDL_HapticRumbleSupported(h.get()) == SDL_TRUE && SDL_HapticRumbleInit(h.get()) == 0) {
      device_ = std::move(h);
      return;
    }
  }
  Log::Info("[Haptics]: no device that can vibrate; vibrations are off");
}

// Releasing the pointer keeps Closer from closing the handle a second time.
SdlHaptics::~SdlHaptics() {
  // After SDL_Quit (a service left installed until exit) SDL has closed the device itself.
  if (!SDL_WasInit(SDL_INIT_HAPTIC)) {
    (void)device_.release();
    return;
  }
  device_.reset();  // the device closes before its subsystem
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHaptics::DoVibrate(int milliseconds, int amplitude) {
  if (!device_) return;
  // Scales to SDL's 0 to 1 strength, so half of kMaxAmplitude gives 0.5; integer division would
  // give 0.
  float strength = static_cast<float>(amplitude) / static_cast<float>(kMaxAmplitude);
  if (SDL_HapticRumblePlay(device_.get(), strength, static_cast<Uint32>(milliseconds)) != 0)
    Log::Warning(std::string("[Haptics]: vibration failed: ") + SDL_GetError());
}

}  // namespace engine

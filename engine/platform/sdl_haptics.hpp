#pragma once
// Haptics through SDL's rumble: the first haptic device that can rumble (a phone's vibrator, a game
// pad). Rumble has no patterns of its own, so patterns are reported unsupported and callers fall back
// to plain vibrations. Without such a device everything is reported unsupported and nothing plays.

#include <memory>

#include "engine/platform/haptics.hpp"

struct _SDL_Haptic;

namespace engine {

class SdlHaptics final : public Haptics {
 public:
  SdlHaptics();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  bool SupportsPatterns() const override { return false; }
  bool IsAvailable() const override { return device_ != nullptr; }

 protected:
  void DoPlay(HapticKind) override {}
  void DoVibrate(int milliseconds, int amplitude) override;

 private:
  struct Closer {
    void operator()(_SDL_Haptic* h) const;
  };
  bool subsystem_ = false;
  std::unique_ptr<_SDL_Haptic, Closer> device_;
};

}  // namespace engine

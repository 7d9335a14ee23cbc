#pragma once
// The haptics service: whether the device renders haptic patterns itself, play a pattern kind, and a
// plain vibration of a duration at an amplitude.

#include <memory>

#include "engine/core/enum_traits.hpp"

namespace engine {

// The pattern kinds of phone haptic engines, in this order (content stores them by name).
ENGINE_ENUM(HapticKind, Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, None)

class Haptics {
 public:
  static constexpr int kMaxAmplitude = 255;

  virtual ~Haptics() = default;

  // The device plays pattern kinds itself (Play does something).
  virtual bool SupportsPatterns() const = 0;
  // The device can vibrate at all.
  virtual bool IsAvailable() const = 0;
  // Plays the kind's pattern; nothing (no plain vibration instead) where patterns are unsupported.
  // HapticKind::None plays nothing.
  void Play(HapticKind kind);
  // Vibrates for `milliseconds` at `amplitude` (1..255, the phone's scale). A duration of zero or less
  // does nothing; an amplitude outside 1..255 is clamped into it with a warning line.
  void Vibrate(int milliseconds, int amplitude);

  // The installed service (see ServiceSlot); by default a recording one without any device.
  static Haptics& Current();
  static std::unique_ptr<Haptics> Install(std::unique_ptr<Haptics> haptics);

 protected:
  virtual void DoPlay(HapticKind kind) = 0;
  virtual void DoVibrate(int milliseconds, int amplitude) = 0;
};

}  // namespace engine

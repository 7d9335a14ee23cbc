/*
 * Checks arguments ahead of the virtual DoPlay and DoVibrate, so an implementation sees a pattern
 * kind other than None, or a positive duration with an amplitude in 1..255. The recording
 * implementation defined here appends what passes to its request list.
 */
#include "engine/platform/haptics.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/service_slot.hpp"

namespace engine {

using HapticsSlot = ServiceSlot<Haptics, RecordingHaptics>;

Haptics& Haptics::Current() { return HapticsSlot::Get(); }

std::unique_ptr<Haptics> Haptics::Install(std::unique_ptr<Haptics> haptics) { return HapticsSlot::Set(std::move(haptics)); }

void Haptics::Play(HapticKind kind) {
  if (kind == HapticKind::None || !SupportsPatterns()) return;
  DoPlay(kind);
}

void Haptics::Vibrate(int milliseconds, int amplitude) {
  if (milliseconds <= 0) return;
  if (amplitude < 1 || amplitude > kMaxAmplitude) {
    // The request is adjusted rather than dropped: amplitude 0 becomes 1 and 300 becomes 255,
    // while the warning still names the value asked for.
    int clamped = std::clamp(amplitude, 1, kMaxAmplitude);
    Log::Warning("[Haptics]: amplitude " + std::to_string(amplitude) + " is outside 1.." +
                 std::to_string(kMaxAmplitude) + "; using " + std::to_string(clamped));
    amplitude = clamped;
  }
  DoVibrate(milliseconds, amplitude);
}

void RecordingHaptics::DoPlay(HapticKind kind) {
  requests_.push_back({HapticRequest::Kind::Pattern, kind, 0, 0});
}

void RecordingHaptics::DoVibrate(int milliseconds, int amplitude) {
  requests_.push_back({HapticRequest::Kind::Vibration, HapticKind::None, milliseconds, amplitude});
}

}  // namespace engine

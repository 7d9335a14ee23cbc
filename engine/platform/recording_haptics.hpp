#pragma once
// Haptics without a device: records each request that would have reached one. The default service
// (headless runs) and the fake of tests, which choose whether patterns count as supported.

#include <vector>

#include "engine/platform/haptics.hpp"

namespace engine {

struct HapticRequest {
  enum class Kind { Pattern, Vibration };
  Kind kind = Kind::Pattern;
  HapticKind pattern = HapticKind::None;
  int milliseconds = 0;
  int amplitude = 0;
};

class RecordingHaptics final : public Haptics {
 public:
  explicit RecordingHaptics(bool supportsPatterns = false, bool available = false)
      : patterns_(supportsPatterns), available_(available) {}

  bool SupportsPatterns() const override { return patterns_; }
  bool IsAvailable() const override { return available_; }
  void SetSupportsPatterns(bool supports) { patterns_ = supports; }

  const std::vector<HapticRequest>& requests() const { return requests_; }
  void Clear() { requests_.clear(); }

 protected:
  void DoPlay(HapticKind kind) override;
  void DoVibrate(int milliseconds, int amplitude) override;

 private:
  bool patterns_;
  bool available_;
  std::vector<HapticRequest> requests_;
};

}  // namespace engine

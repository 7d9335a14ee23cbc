#pragma once
// A sound held in memory as PCM: interleaved float samples in -1..1, 1 or 2 channels. Made by the
// synthesiser or loaded from a WAV file; shared (AssetRef) by the sources that play it, and the
// backends keep their device copy only as long as the clip lives.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/asset.hpp"

namespace engine {

class AudioClip : public Asset {
  ENGINE_OBJECT(AudioClip, Asset)

 public:
  AudioClip() = default;
  // Throws std::invalid_argument naming the parameter: sampleRate must be 8000..192000, channels 1 or
  // 2, samples a whole number of frames.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

  // Decodes a WAV file (PCM 8/16/24/32-bit or float 32-bit, 1 or 2 channels). Throws
  // std::runtime_error naming the file, the byte offset and what was expected.
  static AssetRef<AudioClip> LoadWavFile(const std::filesystem::path& file);
  static AssetRef<AudioClip> FromWavBytes(std::span<const std::uint8_t> bytes, const std::string& sourceName);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  std::size_t frameCount() const { return channels_ ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
  // Seconds.
  double length() const { return sampleRate_ ? static_cast<double>(frameCount()) / sampleRate_ : 0.0; }
  const std::vector<float>& samples() const { return samples_; }

 protected:
  // For clips that make their samples after construction (from a recipe, once their fields have
  // loaded); same checks as the constructor.
  void SetPcm(int sampleRate, int channels, std::vector<float> samples);
  // Moves another clip's samples into this one (a clip just made for it: the other is left empty), so
  // a long clip is not copied.
  void TakePcm(AudioClip& from);

 private:
  int sampleRate_ = 0;
  int channels_ = 0;
  std::vector<float> samples_;
};

}  // namespace engine

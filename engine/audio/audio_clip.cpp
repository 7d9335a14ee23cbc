/*
 * Checks and stores PCM samples, and builds clips from WAV data. LoadWavFile reads the whole file
 * and passes its bytes to FromWavBytes, which decodes them and hands the samples to the
 * constructor, so decoded sound also goes through the checks in SetPcm.
 */
#include "engine/audio/audio_clip.hpp"

#include <fstream>
#include <stdexcept>

#include "engine/audio/wav_codec.hpp"

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples) {
  SetPcm(sampleRate, channels, std::move(samples));
  SetName(std::move(name));
}

// The checks come before the first assignment, so a throw leaves the clip's samples and format as
// they were.
void AudioClip::SetPcm(int sampleRate, int channels, std::vector<float> samples) {
  if (sampleRate < 8000 || sampleRate > 192000)
    throw std::invalid_argument("sampleRate: expected 8000..192000, got " + std::to_string(sampleRate));
  if (channels != 1 && channels != 2)
    throw std::invalid_argument("channels: expected 1 or 2, got " + std::to_string(channels));
  // Five samples in 2 channels leave a remainder of 1 and are refused. The channel check above
  // keeps the divisor from being zero.
  if (samples.size() % static_cast<std::size_t>(channels) != 0)
    throw std::invalid_argument("samples: expected a whole number of " + std::to_string(channels) + "-channel frames");
  sampleRate_ = sampleRate;
  channels_ = channels;
  samples_ = std::move(samples);
}

void AudioClip::TakePcm(AudioClip& from) {
  sampleRate_ = from.sampleRate_;
  channels_ = from.channels_;
  samples_ = std::move(from.samples_);
  // A moved-from vector has no promised content; clearing it makes frameCount() 0.
  from.samples_.clear();
}

AssetRef<AudioClip> AudioClip::LoadWavFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be opened");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = FromWavBytes(bytes, file.string());
  // Replaces the full path used as the name so far: sounds/hit.wav becomes hit.
  clip->SetName(file.stem().string());
  return clip;
}

AssetRef<AudioClip> AudioClip::FromWavBytes(std::span<const std::uint8_t> bytes, const std::string& sourceName) {
  DecodedWav wav = DecodeWav(bytes, sourceName);
  return std::make_shared<AudioClip>(sourceName, wav.sampleRate, wav.channels, std::move(wav.samples));
}

}  // namespace engine

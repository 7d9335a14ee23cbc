#pragma once
// RIFF/WAVE in and out. Decoding accepts what sound tools write (PCM of 8, 16, 24 or 32 bits, IEEE
// float of 32 bits, WAVE_FORMAT_EXTENSIBLE of those; 1 or 2 channels) and skips chunks it does not
// know. Encoding writes 16-bit PCM, the form every mixer takes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct DecodedWav {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved, -1..1
};

// Throws std::runtime_error "<source>: byte <offset>: expected <what>".
DecodedWav DecodeWav(std::span<const std::uint8_t> bytes, const std::string& source);

// Samples are clamped to -1..1 and rounded to the nearest 16-bit value.
std::vector<std::uint8_t> EncodeWav16(int sampleRate, int channels, std::span<const float> samples);

}  // namespace engine

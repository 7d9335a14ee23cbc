/*
 * Checks the WAV encoder and decoder on byte images built in memory, and the clip loader on a real
 * temporary file. Header assembles a RIFF file field by field, so a test can pick the format code,
 * channel count and bit depth freely or spoil a finished image. The rejection test compares whole
 * messages, byte offsets included, so the field order in Header and the expected texts have to
 * change together.
 */
#include "engine/audio/wav_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/audio/audio_clip.hpp"

namespace engine {
namespace {

// Without the extra chunk the layout is fixed: format at byte 20, channels at 22, bits at 34, the
// "data" tag at 36 and the samples from 44. The error rows further down quote these offsets.
std::vector<std::uint8_t> Header(std::uint16_t format, std::uint16_t channels, std::uint32_t rate,
                                 std::uint16_t bits, const std::vector<std::uint8_t>& data,
                                 bool extraChunk = false) {
  std::vector<std::uint8_t> out;
  // Writes the low byte first, as RIFF requires: put(8000, 4) gives 40 1F 00 00 in hex.
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  // The RIFF size stays 0, yet images built here are expected to decode, so the decoder must not
  // depend on this field.
  put(0, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(format, 2);
  put(channels, 2);
  put(rate, 4);
  // Bytes per second, then bytes per frame: 8000 Hz mono at 16 bits gives 16000 and 2.
  put(rate * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  if (extraChunk) {  // a chunk decoders must skip, odd-sized so that its padding byte matters
    tag("LIST");
    // The size counts the three letters but not the padding byte. With this chunk the "data" tag
    // starts at 36 + 8 + 4 = 48; a decoder that adds only 3 would look for it at 47.
    put(3, 4);
    out.insert(out.end(), {'a', 'b', 'c', 0});
  }
  tag("data");
  put(static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

TEST(WavCodecTest, SixteenBitRoundTripIsExactToOneStep) {
  std::vector<float> samples{0.f, 0.5f, -0.5f, 1.f, -1.f, 0.25f};
  auto bytes = EncodeWav16(22050, 2, samples);
  DecodedWav wav = DecodeWav(bytes, "mem");
  EXPECT_EQ(wav.sampleRate, 22050);
  EXPECT_EQ(wav.channels, 2);
  ASSERT_EQ(wav.samples.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_NEAR(wav.samples[i], samples[i], 1.0 / 32767);
}

TEST(WavCodecTest, EncodingClampsOutOfRangeAndNonFiniteSamples) {
  // NaN compares false with every number, so a clamp made of comparisons alone can let it through.
  // It must come out as exact silence.
  std::vector<float> samples{2.f, -3.f, std::numeric_limits<float>::quiet_NaN()};
  DecodedWav wav = DecodeWav(EncodeWav16(44100, 1, samples), "mem");
  EXPECT_NEAR(wav.samples[0], 1.f, 1e-4);
  EXPECT_NEAR(wav.samples[1], -1.f, 1e-4);
  EXPECT_EQ(wav.samples[2], 0.f);
}

// Each row stores one half in its own encoding. Unsigned 8-bit is centred on 128, so 192 gives
// (192 - 128) / 128; the 16-bit row is 0x4000, 16384 / 32768. Dividing by 32767 instead would give
// 0.500015 and miss the 1e-6 tolerance.
TEST(WavCodecTest, DecodesEachSampleFormat) {
  struct Row {
    const char* what;
    std::uint16_t format, bits;
    std::vector<std::uint8_t> data;
    float expected;
  };
  float half = 0.5f;
  std::vector<std::uint8_t> f32(4);
  // Copies the float in the host's byte order, which matches the file's on a little-endian
  // machine.
  std::memcpy(f32.data(), &half, 4);
  const Row rows[] = {
      {"8-bit unsigned", 1, 8, {192}, 0.5f},
      {"16-bit", 1, 16, {0x00, 0x40}, 0.5f},
      {"24-bit", 1, 24, {0x00, 0x00, 0x40}, 0.5f},
      {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0x40}, 0.5f},
      {"float", 3, 32, f32, 0.5f},
  };
  for (const Row& r : rows) {
    DecodedWav wav = DecodeWav(Header(r.format, 1, 8000, r.bits, r.data, true), "mem");
    ASSERT_EQ(wav.samples.size(), 1u) << r.what;
    EXPECT_NEAR(wav.samples[0], r.expected, 1e-6) << r.what;
  }
}

TEST(WavCodecTest, BadFilesNameTheSourceTheOffsetAndWhatWasExpected) {
  struct Row {
    const char* why;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  auto mp3ish = Header(1, 1, 8000, 16, {0, 0});
  mp3ish[0] = 'I';
  auto adpcm = Header(2, 1, 8000, 16, {0, 0});
  auto surround = Header(1, 6, 8000, 16, {0, 0});
  auto bits12 = Header(1, 1, 8000, 12, {0, 0});
  auto noData = Header(1, 1, 8000, 16, {});
  // Cuts the empty data chunk's tag and size, 8 bytes, so the image ends at byte 36, the offset
  // the message names.
  noData.resize(noData.size() - 8);
  const Row rows[] = {
      {"too short", {'R', 'I'}, "sfx.wav: byte 0: expected a RIFF header of 12 bytes"},
      {"not RIFF", mp3ish, "sfx.wav: byte 0: expected \"RIFF\""},
      {"compressed", adpcm, "sfx.wav: byte 20: expected format 1 (PCM) or 3 (float), found 2"},
      {"six channels", surround, "sfx.wav: byte 22: expected 1 or 2 channels, found 6"},
      {"odd bit depth", bits12, "sfx.wav: byte 34: expected 8, 16, 24 or 32 bits per sample, found 12"},
      {"no data chunk", noData, "sfx.wav: byte 36: expected a \"data\" chunk"},
  };
  for (const Row& r : rows) {
    try {
      DecodeWav(r.bytes, "sfx.wav");
      // Reached only if nothing was thrown. It records the failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << r.why << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), r.message) << r.why;
    }
  }
}

TEST(WavCodecTest, AudioClipLoadsAWavFileAndNamesAMissingOne) {
  auto path = std::filesystem::temp_directory_path() / "corvane-wav-test-click.wav";
  {
    // 4410 samples at 44100 Hz last the 0.1 seconds checked below. The inner block closes the
    // stream, so the bytes are on disk before the clip is loaded.
    auto bytes = EncodeWav16(44100, 1, std::vector<float>(4410, 0.25f));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto clip = AudioClip::LoadWavFile(path);
  std::filesystem::remove(path);
  EXPECT_EQ(clip->GetName(), "corvane-wav-test-click");
  EXPECT_NEAR(clip->length(), 0.1, 1e-9);
  EXPECT_EQ(clip->channels(), 1);
  try {
    AudioClip::LoadWavFile("/nonexistent/click.wav");
    ADD_FAILURE() << "missing file accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "/nonexistent/click.wav: cannot be opened");
  }
}

TEST(AudioClipTest, RefusesBadShapesByParameterName) {
  EXPECT_THROW(AudioClip("x", 100, 1, {}), std::invalid_argument);
  EXPECT_THROW(AudioClip("x", 44100, 3, {}), std::invalid_argument);
  try {
    AudioClip("x", 44100, 2, std::vector<float>(3));
    ADD_FAILURE();
  } catch (const std::invalid_argument& e) {
    // Searching backwards from position 0 can match only at the very start, so the message has to
    // begin with the parameter's name.
    EXPECT_EQ(std::string(e.what()).rfind("samples:", 0), 0u);
  }
}

}  // namespace
}  // namespace engine

/*
 * Decoding walks the chunk list once, noting the format fields and where the sample data lies,
 * then checks those fields and only then converts the samples to floats. Reads go through a Reader
 * that turns a failed check into an exception naming the source and byte offset. Encoding appends
 * a fixed 44-byte header and the samples to a byte vector, low byte first whatever the host's
 * order.
 */
#include "engine/audio/wav_codec.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

class Reader {
 public:
  Reader(std::span<const std::uint8_t> b, const std::string& source) : b_(b), source_(source) {}
  [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
    throw std::runtime_error(source_ + ": byte " + std::to_string(at) + ": expected " + what);
  }
  void Need(std::size_t at, std::size_t n, const char* what) const {
    // The first test keeps the subtraction from wrapping, and comparing the remainder avoids an
    // overflow in at + n.
    if (at > b_.size() || b_.size() - at < n) Fail(at, what);
  }
  // U16, U32 and Tag do no bounds check of their own; the caller must have established the range,
  // through Need or the loop condition in DecodeWav.
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(b_[at] | (b_[at + 1] << 8)); }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(b_[at]) | (static_cast<std::uint32_t>(b_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b_[at + 2]) << 16) | (static_cast<std::uint32_t>(b_[at + 3]) << 24);
  }
  bool Tag(std::size_t at, const char* tag) const { return std::memcmp(b_.data() + at, tag, 4) == 0; }
  std::size_t size() const { return b_.size(); }
  const std::uint8_t* data() const { return b_.data(); }

 private:
  std::span<const std::uint8_t> b_;
  const std::string& source_;
};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

DecodedWav DecodeWav(std::span<const std::uint8_t> bytes, const std::string& source) {
  Reader r(bytes, source);
  r.Need(0, 12, "a RIFF header of 12 bytes");
  if (!r.Tag(0, "RIFF")) r.Fail(0, "\"RIFF\"");
  if (!r.Tag(8, "WAVE")) r.Fail(8, "\"WAVE\"");

  std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  std::size_t fmtAt = 0, dataAt = 0, dataSize = 0;
  bool haveFmt = false, haveData = false;
  std::size_t at = 12;
  // Eight bytes hold a chunk's tag and size, so both can be read here. The walk ends at the first
  // "data" chunk, and whatever follows it is not looked at.
  while (at + 8 <= r.size() && !haveData) {
    std::uint32_t size = r.U32(at + 4);
    std::size_t body = at + 8;
    if (r.Tag(at, "fmt ")) {
      // Need checks that the bytes are present; the next test checks the size the chunk declares
      // for itself.
      r.Need(body, 16, "a format chunk of at least 16 bytes");
      if (size < 16) r.Fail(at + 4, "a format chunk of at least 16 bytes");
      fmtAt = at;
      format = r.U16(body);
      channels = r.U16(body + 2);
      rate = r.U32(body + 4);
      blockAlign = r.U16(body + 12);
      bits = r.U16(body + 14);
      if (format == kFormatExtensible) {
        r.Need(body, 26, "an extensible format chunk of 40 bytes");
        format = r.U16(body + 24);  // first two bytes of the sub-format GUID
      }
      haveFmt = true;
    } else if (r.Tag(at, "data")) {
      if (!haveFmt) r.Fail(at, "the \"fmt \" chunk before \"data\"");
      // With a declared size of 0xFFFFFFFF and 1000 bytes left after the chunk header, dataSize
      // becomes 1000.
      dataAt = body;
      // Writers that stream leave the size unset; take what is there.
      dataSize = std::min<std::size_t>(size, r.size() - std::min(r.size(), body));
      haveData = true;
    }
    // A chunk of 5 bytes is followed by one pad byte, so the walk moves on by 6.
    at = body + size + (size & 1u);  // chunks are padded to even sizes
  }
  if (!haveFmt) r.Fail(12, "a \"fmt \" chunk");
  if (!haveData) r.Fail(r.size(), "a \"data\" chunk");
  // The chunk body starts at fmtAt + 8, so the offsets reported below point at the field itself:
  // channels at +10, rate at +12, block size at +20, bits at +22.
  if (format != kFormatPcm && format != kFormatFloat)
    r.Fail(fmtAt + 8, "format 1 (PCM) or 3 (float), found " + std::to_string(format));
  if (channels != 1 && channels != 2) r.Fail(fmtAt + 10, "1 or 2 channels, found " + std::to_string(channels));
  if (rate < 8000 || rate > 192000) r.Fail(fmtAt + 12, "a sample rate of 8000..192000, found " + std::to_string(rate));
  bool bitsOk = format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) r.Fail(fmtAt + 22, (format == kFormatFloat ? "32" : "8, 16, 24 or 32") +
                                      std::string(" bits per sample, found ") + std::to_string(bits));
  // The checks above leave bytesPer between 1 and 4 and channels at 1 or 2, so the divisions below
  // never divide by zero.
  const std::size_t bytesPer = bits / 8u;
  if (blockAlign != bytesPer * channels) r.Fail(fmtAt + 20, "a block size of " + std::to_string(bytesPer * channels));

  DecodedWav out;
  out.sampleRate = static_cast<int>(rate);
  out.channels = channels;
  // Rounds down to whole frames: 11 bytes of 16-bit stereo give 11 / 2 = 5, then 5 / 2 * 2 = 4
  // samples, and the last 3 bytes are ignored.
  const std::size_t count = dataSize / bytesPer / channels * channels;
  out.samples.resize(count);
  const std::uint8_t* p = r.data() + dataAt;
  for (std::size_t i = 0; i < count; ++i, p += bytesPer) {
    float v = 0.f;
    if (format == kFormatFloat) {
      std::memcpy(&v, p, 4);  // little-endian host
      // Has to come before the clamp, which would let NaN through. Infinities become silence too,
      // not full scale.
      if (!std::isfinite(v)) v = 0.f;
      v = std::clamp(v, -1.f, 1.f);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives about
      // 0.992.
      v = (static_cast<int>(p[0]) - 128) / 128.f;
    } else {
      std::int32_t s = 0;
      // Packs the sample into the top bytes of 32 bits, so its sign bit lands in the sign bit of s
      // and one divisor serves each width. The 16-bit bytes 00 40 become 0x40000000, which is 0.5.
      for (std::size_t k = 0; k < bytesPer; ++k) s |= static_cast<std::int32_t>(static_cast<std::uint32_t>(p[k]) << (8 * (4 - bytesPer + k)));
      v = static_cast<float>(s / 2147483648.0);
    }
    out.samples[i] = v;
  }
  return out;
}

std::vector<std::uint8_t> EncodeWav16(int sampleRate, int channels, std::span<const float> samples) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 36 and not 44.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, kFormatPcm);
  Put16(out, static_cast<std::uint16_t>(channels));
  Put32(out, static_cast<std::uint32_t>(sampleRate));
  Put32(out, static_cast<std::uint32_t>(sampleRate * channels * 2));
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float f : samples) {
    float c = std::isfinite(f) ? std::clamp(f, -1.f, 1.f) : 0.f;
    // Scaling by 32767 keeps +1 within 16 bits; -1 becomes -32767. DecodeWav divides by 32768, so
    // a full-scale sample comes back as about 0.99997.
    auto s = static_cast<std::int16_t>(std::lround(c * 32767.f));
    Put16(out, static_cast<std::uint16_t>(s));
  }
  return out;
}

}  // namespace engine

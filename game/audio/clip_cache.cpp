#include "game/audio/clip_cache.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/log.hpp"

namespace game {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'C', 'V', 'C', 'L', 'I', 'P', 'S', '\n'};
// Written in the machine's byte order: read back as anything else, the file is another machine's.
constexpr std::uint32_t kByteOrder = 0x01020304u;
// A description longer than this is no description of ours: the file is damaged.
constexpr std::uint32_t kMaxDescription = 1u << 16;

struct Header {
  std::uint32_t version = 0;
  std::uint32_t byteOrder = 0;
  std::string description;
  std::uint64_t count = 0;
  std::uint64_t checksum = 0;
};

std::size_t HeaderSize(std::size_t descriptionLength) {
  return sizeof kMagic + 3 * sizeof(std::uint32_t) + descriptionLength + 2 * sizeof(std::uint64_t);
}

// Four interleaved multiply-xor lanes over the samples' 32-bit words: any changed, missing or moved
// word changes it, at a few cycles a sample.
std::uint64_t Checksum(std::span<const float> samples) {
  std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
  constexpr std::uint64_t kPrime = 0x100000001b3ull;
  std::size_t i = 0;
  for (; i + 4 <= samples.size(); i += 4)
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint32_t w;
      std::memcpy(&w, &samples[i + k], sizeof w);
      lane[k] = (lane[k] ^ w) * kPrime;
    }
  for (; i < samples.size(); ++i) {
    std::uint32_t w;
    std::memcpy(&w, &samples[i], sizeof w);
    lane[0] = (lane[0] ^ w) * kPrime;
  }
  std::uint64_t h = samples.size();
  for (std::uint64_t l : lane) h = (h ^ l) * kPrime ^ (h >> 29);
  return h;
}

template <class T>
bool Read(std::istream& in, T& value) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

template <class T>
void Write(std::ostream& out, const T& value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

void Ignored(const fs::path& file, const std::string& why) {
  engine::Log::Warning("[ClipCache]: '" + file.string() + "' ignored (" + why + "); the clip is made again");
}

}  // namespace

fs::path ClipCache::FileFor(const std::string& name) const {
  std::string file;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '-' || c == '_';
    file += plain ? c : '_';
  }
  return directory_ / (file + ".pcm");
}

std::optional<std::vector<float>> ClipCache::Load(const std::string& name, const std::string& description) const {
  const fs::path file = FileFor(name);
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) {
    Ignored(file, "unreadable: " + (ec ? ec.message() : std::string(std::strerror(errno))));
    return std::nullopt;
  }
  char magic[sizeof kMagic];
  Header h;
  std::uint32_t length = 0;
  if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
    Ignored(file, size < sizeof kMagic ? "truncated" : "not a clip cache file");
    return std::nullopt;
  }
  if (!Read(in, h.version) || !Read(in, h.byteOrder) || !Read(in, length)) {
    Ignored(file, "truncated");
    return std::nullopt;
  }
  if (h.version != kFormatVersion) {
    Ignored(file, "format " + std::to_string(h.version) + ", expected " + std::to_string(kFormatVersion));
    return std::nullopt;
  }
  if (h.byteOrder != kByteOrder) {
    Ignored(file, "written on a machine of another byte order");
    return std::nullopt;
  }
  if (length > kMaxDescription) {
    Ignored(file, "corrupt: a description of " + std::to_string(length) + " bytes");
    return std::nullopt;
  }
  h.description.resize(length);
  if (!in.read(h.description.data(), length) || !Read(in, h.count) || !Read(in, h.checksum)) {
    Ignored(file, "truncated");
    return std::nullopt;
  }
  if (h.description != description) {
    Ignored(file, "made from other parameters or by another synthesiser");
    return std::nullopt;
  }
  const std::uintmax_t expected = HeaderSize(length) + h.count * sizeof(float);
  if (h.count > (std::uintmax_t(1) << 34) || size != expected) {
    Ignored(file, size < expected ? "truncated" : "corrupt: " + std::to_string(size - expected) + " bytes too many");
    return std::nullopt;
  }
  std::vector<float> samples(static_cast<std::size_t>(h.count));
  if (!in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)))) {
    Ignored(file, "truncated");
    return std::nullopt;
  }
  if (Checksum(samples) != h.checksum) {
    Ignored(file, "corrupt: the checksum does not match");
    return std::nullopt;
  }
  return samples;
}

bool ClipCache::Store(const std::string& name, const std::string& description, std::span<const float> samples) const {
  const fs::path file = FileFor(name);
  fs::path temporary = file;
  temporary += ".tmp";
  const auto failed = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    engine::Log::Warning("[ClipCache]: cannot write '" + file.string() + "' (" + why +
                         "); the clip will be made again at the next start");
    return false;
  };
  std::error_code ec;
  fs::create_directories(directory_, ec);
  if (ec) return failed(ec.message());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return failed(std::strerror(errno));
    out.write(kMagic, sizeof kMagic);
    Write(out, kFormatVersion);
    Write(out, kByteOrder);
    Write(out, static_cast<std::uint32_t>(description.size()));
    out.write(description.data(), static_cast<std::streamsize>(description.size()));
    Write(out, static_cast<std::uint64_t>(samples.size()));
    Write(out, Checksum(samples));
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    out.flush();
    if (!out) return failed(std::strerror(errno));
  }
  // A rename replaces the old file whole: a reader sees the old samples or the new, never a mix. (A
  // crash before the data reaches the disk can still leave a damaged file: the checksum refuses it.)
  fs::rename(temporary, file, ec);
  if (ec) return failed(ec.message());
  return true;
}

}  // namespace game

/*
 * Keeps a clip as one binary file: magic, version, byte-order mark, description length and text,
 * sample count, checksum, then the raw floats. Loading has two steps: the header is compared field
 * by field before a sample is read, then the returned reading pulls in samples piece by piece,
 * carrying the checksum lanes from call to call. The checksum is compared only when the last
 * sample is in, so samples are not to be taken before Done. Loading in one call runs the same path
 * without a deadline. Storing must write the fields in the order in which loading reads them.
 */
#include "game/audio/clip_cache.hpp"

#include <algorithm>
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

// The fields as read, not an image of the file: they are read one by one, so padding in this
// struct has no effect on the layout.
struct Header {
  std::uint32_t version = 0;
  std::uint32_t byteOrder = 0;
  std::string description;
  std::uint64_t count = 0;
  std::uint64_t checksum = 0;
};

// Bytes before the first sample: 8 of magic, three 32-bit fields (version, byte order, description
// length), the description, two 64-bit fields (count, checksum). A 100-byte description gives 8 +
// 12 + 100 + 16 = 136.
std::size_t HeaderSize(std::size_t descriptionLength) {
  return sizeof kMagic + 3 * sizeof(std::uint32_t) + descriptionLength + 2 * sizeof(std::uint64_t);
}

// Four interleaved multiply-xor lanes over the samples' 32-bit words: any changed, missing or moved
// word changes it, at a few cycles a sample. Fed in pieces whose sizes are multiples of 4 but the last.
constexpr std::uint64_t kPrime = 0x100000001b3ull;
// The starts differ so that lanes fed the same words still end apart: xor and multiplying by an
// odd number keep different values different.
constexpr std::uint64_t kLaneStart[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                                         0x27D4EB2F165667C5ull};

void ChecksumAdd(std::uint64_t (&lane)[4], std::span<const float> samples) {
  std::size_t i = 0;
  for (; i + 4 <= samples.size(); i += 4)
    for (std::size_t k = 0; k < 4; ++k) {
      std::uint32_t w;
      std::memcpy(&w, &samples[i + k], sizeof w);
      lane[k] = (lane[k] ^ w) * kPrime;
    }
  // Up to three words left over all go to lane 0. In a middle piece this would shift the later
  // words to other lanes than a single pass uses, and the checksum would no longer match the
  // stored one.
  for (; i < samples.size(); ++i) {
    std::uint32_t w;
    std::memcpy(&w, &samples[i], sizeof w);
    lane[0] = (lane[0] ^ w) * kPrime;
  }
}

std::uint64_t ChecksumEnd(const std::uint64_t (&lane)[4], std::size_t count) {
  // Starting from the count makes the length part of the result, not just the words.
  std::uint64_t h = count;
  for (std::uint64_t l : lane) h = (h ^ l) * kPrime ^ (h >> 29);
  return h;
}

std::uint64_t Checksum(std::span<const float> samples) {
  std::uint64_t lane[4] = {kLaneStart[0], kLaneStart[1], kLaneStart[2], kLaneStart[3]};
  ChecksumAdd(lane, samples);
  return ChecksumEnd(lane, samples.size());
}

// Samples read per piece: about a millisecond's work.
constexpr std::size_t kReadPiece = 1u << 18;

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
    // Separators become '_' too, so the file lies directly in directory_:
    // "sounds/music_bed.asset.json" gives "sounds_music_bed.asset.json.pcm".
    file += plain ? c : '_';
  }
  return directory_ / (file + ".pcm");
}

std::optional<std::vector<float>> ClipCache::Load(const std::string& name, const std::string& description) const {
  std::unique_ptr<ClipCacheReading> reading = StartLoad(name, description);
  // With the latest possible deadline Continue reads to the end in one call. A refusal has already
  // been warned about further down, so nothing is logged here.
  if (!reading || reading->Continue(std::chrono::steady_clock::time_point::max()) != ClipCacheReading::Progress::Done)
    return std::nullopt;
  return reading->TakeSamples();
}

std::unique_ptr<ClipCacheReading> ClipCache::StartLoad(const std::string& name, const std::string& description) const {
  const fs::path file = FileFor(name);
  std::error_code ec;
  if (!fs::exists(file, ec)) return nullptr;
  const std::uintmax_t size = fs::file_size(file, ec);
  std::unique_ptr<ClipCacheReading> reading(new ClipCacheReading());
  reading->file_ = file;
  std::ifstream& in = reading->in_;
  in.open(file, std::ios::binary);
  // Also catches a failed file_size above, whose result must not be used in the size checks below.
  if (ec || !in) {
    Ignored(file, "unreadable: " + (ec ? ec.message() : std::string(std::strerror(errno))));
    return nullptr;
  }
  char magic[sizeof kMagic];
  Header h;
  std::uint32_t length = 0;
  if (!in.read(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof magic) != 0) {
    Ignored(file, size < sizeof kMagic ? "truncated" : "not a clip cache file");
    return nullptr;
  }
  if (!Read(in, h.version) || !Read(in, h.byteOrder) || !Read(in, length)) {
    Ignored(file, "truncated");
    return nullptr;
  }
  if (h.version != kFormatVersion) {
    Ignored(file, "format " + std::to_string(h.version) + ", expected " + std::to_string(kFormatVersion));
    return nullptr;
  }
  if (h.byteOrder != kByteOrder) {
    Ignored(file, "written on a machine of another byte order");
    return nullptr;
  }
  // Checked before the resize, so a damaged length field cannot ask for gigabytes.
  if (length > kMaxDescription) {
    Ignored(file, "corrupt: a description of " + std::to_string(length) + " bytes");
    return nullptr;
  }
  h.description.resize(length);
  if (!in.read(h.description.data(), length) || !Read(in, h.count) || !Read(in, h.checksum)) {
    Ignored(file, "truncated");
    return nullptr;
  }
  if (h.description != description) {
    Ignored(file, "made from other parameters or by another synthesiser");
    return nullptr;
  }
  // The product can wrap for a damaged count: 2^62 + 10 samples of 4 bytes come to 40 in 64 bits,
  // just like 10 samples. The separate bound on the count refuses that. Once both tests pass, the
  // reserve below asks for no more than the file really holds.
  const std::uintmax_t expected = HeaderSize(length) + h.count * sizeof(float);
  if (h.count > (std::uintmax_t(1) << 34) || size != expected) {
    Ignored(file, size < expected ? "truncated" : "corrupt: " + std::to_string(size - expected) + " bytes too many");
    return nullptr;
  }
  // Reserved, not filled: each piece is filled as it is read, so no frame pays for the whole.
  reading->count_ = static_cast<std::size_t>(h.count);
  reading->samples_.reserve(reading->count_);
  reading->checksum_ = h.checksum;
  std::copy(std::begin(kLaneStart), std::end(kLaneStart), std::begin(reading->lanes_));
  return reading;
}

// Each round reads one piece or, once all samples are in, gives the verdict. 600000 samples come
// in pieces of 262144, 262144 and 75712; a count of 0 goes straight to the checksum. A failure is
// remembered, so later calls return Failed without a second warning.
ClipCacheReading::Progress ClipCacheReading::Continue(std::chrono::steady_clock::time_point deadline) {
  if (failed_) return Progress::Failed;
  do {
    if (next_ == count_) {
      if (ChecksumEnd(lanes_, count_) != checksum_) {
        Ignored(file_, "corrupt: the checksum does not match");
        failed_ = true;
        samples_.clear();
        return Progress::Failed;
      }
      return Progress::Done;
    }
    const std::size_t count = std::min(kReadPiece, count_ - next_);
    // Stays within the capacity reserved by StartLoad, so the samples already read are not moved.
    samples_.resize(next_ + count);
    if (!in_.read(reinterpret_cast<char*>(samples_.data() + next_), static_cast<std::streamsize>(count * sizeof(float)))) {
      Ignored(file_, "unreadable past sample " + std::to_string(next_));
      failed_ = true;
      samples_.clear();
      return Progress::Failed;
    }
    ChecksumAdd(lanes_, std::span<const float>(samples_.data() + next_, count));
    next_ += count;
  } while (std::chrono::steady_clock::now() < deadline);
  // When the deadline passed just as the last piece was read, one more call gives the verdict at
  // once instead of costing the caller another frame; it reads nothing and goes no deeper.
  return next_ == count_ ? Continue(deadline) : Progress::More;
}

bool ClipCache::Store(const std::string& name, const std::string& description, std::span<const float> samples) const {
  const fs::path file = FileFor(name);
  fs::path temporary = file;
  temporary += ".tmp";
  // Removes the half-written temporary, leaving the file in place untouched. An error from the
  // removal is dropped, since the cause worth reporting is the first one.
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
    // The inner scope closes the stream before the rename, which some systems refuse for an open
    // file.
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
    // Pushes out the buffered bytes so that a write error, such as a full disk, shows in the check
    // below and not after the rename.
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

#pragma once
// Samples kept between runs in the data directory, so that a long synthesised clip is made once and read
// back at later starts. One file per clip name; the file holds the description of what made the samples
// (MusicBedSynthesis::description(): parameters, sample rate, layout, synthesiser), their count and a
// checksum.
//
// A file is used only when everything matches; one whose description differs, that is truncated,
// corrupt or unreadable is ignored with one warning naming it and why (the caller makes the samples again
// and stores them over it). Writes go to a temporary file renamed over the old one, so a crash mid-write
// leaves the old file or none, never half of one. Main thread only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

// One cache file read a piece at a time, so that reading a long clip can be spread over frames like its
// synthesis. Made by ClipCache::StartLoad once the file's header matched.
class ClipCacheReading {
 public:
  enum class Progress { More, Done, Failed };
  // Reads until `deadline` has passed (at least one piece) or to the end. Done: the samples are whole
  // and their checksum matches (TakeSamples()); Failed: the file could not be used (one warning).
  Progress Continue(std::chrono::steady_clock::time_point deadline);
  std::vector<float> TakeSamples() { return std::move(samples_); }

 private:
  friend class ClipCache;
  ClipCacheReading() = default;

  std::filesystem::path file_;
  std::ifstream in_;
  std::vector<float> samples_;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::uint64_t checksum_ = 0;
  std::uint64_t lanes_[4] = {};
  bool failed_ = false;
};

class ClipCache {
 public:
  // Bump when the file layout changes.
  static constexpr std::uint32_t kFormatVersion = 1;

  explicit ClipCache(std::filesystem::path directory) : directory_(std::move(directory)) {}

  const std::filesystem::path& directory() const { return directory_; }
  // The file that holds `name`'s samples (name: a content path such as "sounds/music_bed.asset.json").
  std::filesystem::path FileFor(const std::string& name) const;

  // The samples stored for `name` when they were made from `description`; nullopt when there is no
  // file (quietly) or it cannot be used (one warning).
  std::optional<std::vector<float>> Load(const std::string& name, const std::string& description) const;
  // The same, a piece at a time: null when there is no file (quietly) or its header does not fit (one
  // warning); else a reading that goes on with Continue().
  std::unique_ptr<ClipCacheReading> StartLoad(const std::string& name, const std::string& description) const;
  // Stores the samples; false, with one warning, when the file cannot be written.
  bool Store(const std::string& name, const std::string& description, std::span<const float> samples) const;

 private:
  std::filesystem::path directory_;
};

}  // namespace game

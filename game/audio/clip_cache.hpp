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

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace game {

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
  // Stores the samples; false, with one warning, when the file cannot be written.
  bool Store(const std::string& name, const std::string& description, std::span<const float> samples) const;

 private:
  std::filesystem::path directory_;
};

}  // namespace game

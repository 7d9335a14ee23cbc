#pragma once
// A digest of a content folder: which content a run played, so that a replay can tell when it plays
// other content. FNV-1a (64 bits) over every regular file below the folder, in the order of their
// '/'-separated relative paths, each path with its size and bytes; 16 lower-case hex digits. Not a
// defence against anyone: a check that the same files are there.

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Nothing, with `error` set (the file or folder and the reason), when the folder cannot be read whole.
std::optional<std::string> ContentDigest(const std::filesystem::path& folder, std::string& error);

}  // namespace engine

/*
 * Turns a content path into a file on disk in two stages: the text of the path is checked first,
 * then the place its links lead to. dir_ is the root as given, used to join and to shorten paths;
 * canonical_ is its resolved form, compared only with resolved files.
 */
#include "engine/content/content_root.hpp"

#include <algorithm>
#include <system_error>

namespace engine {
namespace fs = std::filesystem;

namespace {
// True when `inner` is `outer` or below it, component by component (so "/a/bc" is not below "/a/b").
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    // "/a/b/" ends in an empty component, which would otherwise be compared with the "c" of
    // "/a/b/c" and fail.
    if (o->empty() && std::next(o) == outer.end()) break;  // trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }
}  // namespace

ContentRoot::ContentRoot(fs::path dir) : dir_(std::move(dir)) {
  std::error_code ec;
  // The weak form accepts a folder that does not exist yet.
  canonical_ = fs::weakly_canonical(dir_, ec);
  if (ec) canonical_ = dir_.lexically_normal();
}

fs::path ContentRoot::DefaultDir() { return fs::path(CORVANE_SOURCE_ROOT) / "content"; }

std::optional<ContentRoot::Resolved> ContentRoot::Resolve(std::string_view path, std::string& error) const {
  if (path.empty()) {
    error = "empty content path";
    return std::nullopt;
  }
  if (path.find('\0') != std::string_view::npos) {
    error = "content path contains a NUL character";
    return std::nullopt;
  }
  fs::path p{std::string(path)};
  // On Windows "/x" and "C:x" are not absolute, yet joining them would discard part or all of
  // dir_.
  if (p.is_absolute() || p.has_root_directory() || p.has_root_name()) {
    error = "absolute path " + Quoted(path) + " refused: content paths are relative to the content root";
    return std::nullopt;
  }
  fs::path normal = p.lexically_normal();
  // Normalising leaves ".." only at the front: "a/../../x" becomes "../x" and is refused, "a/../x"
  // becomes "x" and passes.
  if (normal.empty() || *normal.begin() == "..") {
    error = "path " + Quoted(path) + " refused: it leaves the content root";
    return std::nullopt;
  }
  if (normal == ".") {
    error = "path " + Quoted(path) + " names the content root, not a file";
    return std::nullopt;
  }
  fs::path file = dir_ / normal;
  std::error_code ec;
  // exists() follows links: a dangling link is a missing file; a live one is judged by where it leads.
  if (!fs::exists(file, ec)) {
    error = "missing file " + Quoted(normal.generic_string());
    return std::nullopt;
  }
  fs::path canonical = fs::canonical(file, ec);
  if (ec || !IsWithin(canonical, canonical_)) {
    error = "path " + Quoted(path) + " refused: it leads out of the content root through a symbolic link";
    return std::nullopt;
  }
  if (!fs::is_regular_file(canonical, ec)) {
    error = Quoted(normal.generic_string()) + " is not a file";
    return std::nullopt;
  }
  // Different spellings share one content path: "a/./b.json" gives "a/b.json".
  return Resolved{normal.generic_string(), canonical};
}

std::string ContentRoot::ContentPathOf(const fs::path& file) const {
  // Both paths must start the same way, as they do when the walk began at dir_.
  return file.lexically_relative(dir_).generic_string();
}

}  // namespace engine

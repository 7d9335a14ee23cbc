/*
 * Lists the regular files below a folder, sorts them and feeds each one's path, bytes and length
 * into one running hash, returned as hex. The order of the Add calls is part of the result, so
 * changing it makes digests stored earlier useless. A failure to list or open a file ends the
 * whole digest instead of giving a partial one.
 */
#include "engine/content/content_digest.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace engine {
namespace {

class Fnv1a {
 public:
  void Add(const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      // Through unsigned char: a negative char would sign-extend and flip the upper bits too.
      hash_ ^= static_cast<unsigned char>(data[i]);
      hash_ *= 0x100000001b3ULL;
    }
  }
  void Add(std::uint64_t value) {
    char bytes[8];
    // Lowest byte first, whatever the machine's byte order: 258 gives 2, 1 and six zeros.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    Add(bytes, sizeof bytes);
  }
  std::string Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 0; i < 16; ++i) out[15 - i] = kDigits[(hash_ >> (4 * i)) & 15];
    return out;
  }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::optional<std::string> ContentDigest(const std::filesystem::path& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::pair<std::string, fs::path>> files;
  fs::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.emplace_back(it->path().lexically_relative(folder).generic_string(), it->path());
    // Leaves before the increment, which would overwrite ec and lose the failure.
    if (ec) break;
  }
  if (ec) {
    error = "the content folder '" + folder.string() + "' cannot be read: " + ec.message();
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());
  Fnv1a hash;
  std::vector<char> buffer(1 << 16);
  for (const auto& [relative, path] : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "the content file '" + path.string() + "' cannot be read";
      return std::nullopt;
    }
    hash.Add(relative.data(), relative.size() + 1);  // with its terminating zero: "ab"+"c" is not "a"+"bc"
    std::uint64_t size = 0;
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      // The last read usually comes up short and fails the stream; gcount still tells how many
      // bytes of the tail to hash.
      const auto n = static_cast<std::size_t>(in.gcount());
      hash.Add(buffer.data(), n);
      size += n;
    }
    if (in.bad()) {
      error = "the content file '" + path.string() + "' cannot be read";
      return std::nullopt;
    }
    hash.Add(size);
  }
  return hash.Hex();
}

}  // namespace engine

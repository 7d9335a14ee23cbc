/*
 * Stores a generated sample buffer through ClipCache, then reads it back whole, in pieces, after
 * damage to the file, and under another description. A good file must return the same bytes
 * without logging; a file that cannot serve must yield no samples and one warning that names it
 * and the reason. The tests share one name and description, so they work on a single cache file,
 * which the fixture's helpers read and overwrite as raw bytes. The fixture removes the folder but
 * does not create it: Store has to do that.
 */
#include "game/audio/clip_cache.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/log.hpp"

namespace gametest {
namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using game::ClipCache;

const std::string kName = "sounds/music_bed.asset.json";
const std::string kDescription = "MusicBed/1 tempo=78 (test)";

class ClipCacheTest : public ::testing::Test {
 protected:
  // The folder name depends on the process id alone, so remains of an earlier process with the
  // same id are removed first.
  ClipCacheTest() : dir_(fs::temp_directory_path() / ("corvane-clip-cache-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    engine::Log::SetConsoleEnabled(false);
    // A repeating ramp from -0.5 to just under 0.5: i = 976 gives about 0.499 and i = 977 starts
    // again at -0.5. The 70000 floats take 280000 bytes.
    for (int i = 0; i < 70000; ++i) samples_.push_back(static_cast<float>(i % 977) / 977.f - 0.5f);
    samples_[123] = -0.f;  // kept to the bit, not merely equal
  }
  ~ClipCacheTest() override { fs::remove_all(dir_); }

  // Compares memory because == on floats treats -0.f and 0.f as equal. The sizes are compared
  // first, so memcmp never reads past the shorter buffer.
  static bool SameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
  }
  std::string FileBytes() const {
    std::ifstream in(ClipCache(dir_).FileFor(kName), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
  // are written before the next Load.
  void WriteBytes(const std::string& bytes) const {
    std::ofstream(ClipCache(dir_).FileFor(kName), std::ios::binary | std::ios::trunc) << bytes;
  }

  fs::path dir_;
  std::vector<float> samples_;
  engine::LogCapture log_;
};

TEST_F(ClipCacheTest, StoredSamplesComeBackByteForByteWholeOrInPieces) {
  ClipCache cache(dir_);
  // A missing file is an ordinary miss, not a damaged one: the log must still be empty at the end
  // of this test.
  EXPECT_FALSE(cache.Load(kName, kDescription)) << "nothing stored yet";
  ASSERT_TRUE(cache.Store(kName, kDescription, samples_));
  auto whole = cache.Load(kName, kDescription);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(SameBytes(*whole, samples_));

  // A deadline already past: one piece per call, the same samples at the end.
  auto reading = cache.StartLoad(kName, kDescription);
  ASSERT_NE(reading, nullptr);
  int calls = 0;
  game::ClipCacheReading::Progress progress;
  while ((progress = reading->Continue(std::chrono::steady_clock::time_point::min())) ==
         game::ClipCacheReading::Progress::More)
    ++calls;
  EXPECT_EQ(progress, game::ClipCacheReading::Progress::Done);
  EXPECT_TRUE(SameBytes(reading->TakeSamples(), samples_));
  // Stored over: the newer samples, and no temporary file left beside them.
  samples_[7] = 0.25f;
  ASSERT_TRUE(cache.Store(kName, kDescription, samples_));
  EXPECT_TRUE(SameBytes(*cache.Load(kName, kDescription), samples_));
  // Two stores under one name leave one entry in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(ClipCacheTest, AFileThatDoesNotFitIsIgnoredWithOneWarningNamingIt) {
  ClipCache cache(dir_);
  ASSERT_TRUE(cache.Store(kName, kDescription, samples_));
  const std::string good = FileBytes();
  // What precedes the samples, worked out from the file's size so that the test need not know the
  // header's layout.
  const std::size_t header = good.size() - samples_.size() * sizeof(float);
  struct Case {
    const char* what;
    std::function<void()> damage;
    // Compared as the beginning of the reason, so a case may leave out the rest of the text.
    std::string why;
  };
  const std::string file = cache.FileFor(kName).string();
  const std::vector<Case> cases = {
      // Cut short where a crash or a full disk may leave it: in the header, in the samples, at 0 bytes.
      {"cut in the header", [&] { WriteBytes(good.substr(0, 20)); }, "truncated"},
      {"cut in the samples", [&] { WriteBytes(good.substr(0, good.size() - 10)); }, "truncated"},
      {"empty", [&] { WriteBytes(""); }, "truncated"},
      // One flipped bit in the samples: only the checksum sees it.
      {"a flipped sample bit",
       [&] {
         std::string bad = good;
         // 4000 bytes past the header is the start of sample 1000. The size and header stay as
         // they were.
         bad[header + 4000] ^= 0x10;
         WriteBytes(bad);
       },
       "corrupt: the checksum does not match"},
      {"bytes appended", [&] { WriteBytes(good + "xx"); }, "corrupt: 2 bytes too many"},
      {"another kind of file", [&] { WriteBytes(std::string(good.size(), 'x')); }, "not a clip cache file"},
      {"another format",
       [&] {
         std::string bad = good;
         // The warning reads this 9 back as the format, so the byte at offset 8 belongs to the
         // format number.
         bad[8] = 9;
         WriteBytes(bad);
       },
       "format 9, expected 1"},
      // Not readable as a file at all.
      {"a folder in its place",
       [&] {
         // The file has to go first, since a directory cannot be created where a regular file
         // stands.
         fs::remove(cache.FileFor(kName));
         fs::create_directories(cache.FileFor(kName));
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears whatever the previous case left, file or folder. Each damage starts again from the
    // untouched bytes in good.
    fs::remove_all(cache.FileFor(kName));
    c.damage();
    log_.Clear();
    EXPECT_FALSE(cache.Load(kName, kDescription));
    const auto warnings = log_.Lines(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(warnings[0].rfind("[ClipCache]: '" + file + "' ignored (" + c.why, 0), 0u) << warnings[0];
    // Counts lines of every level: the warning is the only thing logged.
    EXPECT_EQ(log_.Lines().size(), 1u);
  }
  // The last case left a folder under this name, which would stand in the way of the Store below.
  fs::remove_all(cache.FileFor(kName));

  // Made from something else: the same samples under another description are not these samples.
  ASSERT_TRUE(cache.Store(kName, kDescription, samples_));
  log_.Clear();
  EXPECT_FALSE(cache.Load(kName, kDescription + " seed=8"));
  EXPECT_EQ(log_.Lines(LogLevel::Warning),
            std::vector<std::string>{"[ClipCache]: '" + file +
                                     "' ignored (made from other parameters or by another synthesiser); the clip is made again"});
}

TEST_F(ClipCacheTest, AnUnwritableFolderRefusesTheStoreWithOneWarning) {
  // A file where the folder should be: nothing can be made inside it (even as root).
  fs::create_directories(dir_);
  // The cache folder below would need this regular file to be a directory.
  std::ofstream(dir_ / "data") << "x";
  ClipCache cache(dir_ / "data" / "clip-cache");
  EXPECT_FALSE(cache.Store(kName, kDescription, samples_));
  const auto warnings = log_.Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("[ClipCache]: cannot write '" + cache.FileFor(kName).string() + "' (", 0), 0u) << warnings[0];
  EXPECT_FALSE(cache.Load(kName, kDescription));
}

}  // namespace
}  // namespace gametest

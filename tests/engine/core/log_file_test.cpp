/*
 * Runs FileLogSink against a normal file, a device that refuses every write and a path that cannot
 * be opened. A sink reports an open failure and a write failure separately, and the tests check
 * that neither is mistaken for the other. Lines reach it through Log while it is registered, or
 * directly through Write.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/core/log.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class FileLogSinkTest : public testing::EngineTest {
 protected:
  std::string path = ::testing::TempDir() + "file_log_sink_test.txt";
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(FileLogSinkTest, WritesEveryLevelWithItsFrame) {
  // Clears anything an earlier run left, so the text compared below comes from this test alone.
  std::remove(path.c_str());
  auto sink = std::make_shared<FileLogSink>(path);
  ASSERT_TRUE(sink->IsOpen()) << sink->OpenError();
  Log::AddSink(sink);
  Log::Info("one");
  Log::Warning("two");
  Log::Error("three");
  Log::RemoveSink(sink.get());
  EXPECT_TRUE(sink->WriteFailure().empty());
  // The sink is still alive here, so its lines must have reached the file without waiting for its
  // destructor.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  // No frame has run, so each line starts with frame 0.
  EXPECT_EQ(text.str(), "0 [info] one\n0 [warning] two\n0 [error] three\n");
}

// A full disk accepts the open and refuses every line: the first refusal is reported once through the
// other sinks, and the owner can tell.
TEST_F(FileLogSinkTest, AFullDiskIsReportedOnceAndNothingMoreIsTried) {
  auto sink = std::make_shared<FileLogSink>("/dev/full");
  ASSERT_TRUE(sink->IsOpen()) << sink->OpenError();
  Log::AddSink(sink);
  Log::Info("first");
  Log::Info("second");
  Log::RemoveSink(sink.get());
  EXPECT_EQ(sink->WriteFailure(), "No space left on device");
  EXPECT_EQ(
      log().Lines(LogLevel::Error),
      std::vector<std::string>{"Log file /dev/full cannot be written (No space left on device); nothing more "
                               "is written to it"});
}

TEST_F(FileLogSinkTest, AFileThatCannotBeOpenedSaysWhy) {
  FileLogSink sink(::testing::TempDir() + "no-such-folder/log.txt");
  EXPECT_FALSE(sink.IsOpen());
  EXPECT_EQ(sink.OpenError(), "No such file or directory");
  // Writing to a sink that never opened drops the line and does not count as a write failure.
  sink.Write(LogRecord{LogLevel::Info, "dropped", "", 0});
  EXPECT_TRUE(sink.WriteFailure().empty());
}

}  // namespace
}  // namespace engine

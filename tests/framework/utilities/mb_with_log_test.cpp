/*
 * Drives the logging calls that components inherit from MBWithLog and MBSystemWithLog, and
 * compares the text, level and context that reach the fixture's log capture. Talker logs from its
 * constructor, so tests that count records clear the capture after adding one. The failure tests
 * install a throwing sink behind the capture, which therefore records an attempt before the throw.
 * They also read the standard error stream, where a line must end up once both sink attempts have
 * failed.
 */
#include "framework/utilities/mb_with_log.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/utilities/mb_system_with_log.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/refusal.hpp"

// A class outside any namespace: its prefix is its plain name.
class PlainLogger final : public corvane::MBWithLog {
  ENGINE_OBJECT(PlainLogger, corvane::MBWithLog)
};

namespace logtest {

class Talker final : public corvane::MBWithLog {
  ENGINE_OBJECT(Talker, corvane::MBWithLog)

 public:
  // Runs before the component is attached to an object, so this line carries no context. It also
  // means that each Talker a test makes leaves one record behind.
  Talker() { Log("constructed"); }
};

class ESWatcher final : public corvane::MBSystemWithLog {
  ENGINE_OBJECT(ESWatcher, corvane::MBSystemWithLog)
};

// Has no logging of its own: it serves as the behaviour that a system's lines are about.
class CSomething final : public engine::Behaviour {
  ENGINE_OBJECT(CSomething, engine::Behaviour)
};

using engine::LogLevel;

class MBWithLogTest : public engine::testing::EngineTest {};

TEST_F(MBWithLogTest, PrefixIsTheShortClassNameInBold) {
  auto& talker = engine().CreateObject("A").AddComponent<Talker>();
  auto& plain = engine().CreateObject("B").AddComponent<PlainLogger>();
  // Talker lives in logtest, yet the prefix holds only the class name: the namespace is dropped.
  EXPECT_EQ(talker.GetPrefix(), "<b>[Talker]:</b> ");
  EXPECT_EQ(plain.GetPrefix(), "<b>[PlainLogger]:</b> ");
}

TEST_F(MBWithLogTest, EachLevelWritesPrefixedTextWithTheObjectAsContext) {
  auto& talker = engine().CreateObject("Speaker").AddComponent<Talker>();
  // Drops the "constructed" line, so that records[0] is the first call below.
  log().Clear();
  talker.Log("hello");
  // A message need not be a string: the number 42 is written out as "42".
  talker.LogWarning(42);
  talker.LogError(std::string("bad"));
  const auto& records = log().Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].level, LogLevel::Info);
  EXPECT_EQ(records[0].text, "<b>[Talker]:</b> hello");
  EXPECT_EQ(records[1].level, LogLevel::Warning);
  EXPECT_EQ(records[1].text, "<b>[Talker]:</b> 42");
  EXPECT_EQ(records[2].level, LogLevel::Error);
  EXPECT_EQ(records[2].text, "<b>[Talker]:</b> bad");
  for (const auto& r : records) EXPECT_EQ(r.context, "Speaker");
}

TEST_F(MBWithLogTest, NullMessageYieldsThePrefixAlone) {
  auto& talker = engine().CreateObject("A").AddComponent<Talker>();
  log().Clear();
  const char* nothing = nullptr;
  // A null const char* and a bare nullptr differ in type, so both ways of passing null are tried.
  // Neither may crash or print a placeholder.
  talker.Log(nothing);
  talker.LogError(nullptr);
  EXPECT_EQ(log().Lines(), (std::vector<std::string>{"<b>[Talker]:</b> ", "<b>[Talker]:</b> "}));
}

TEST_F(MBWithLogTest, WithoutAReachableSceneObjectTheLineGoesOutWithoutContext) {
  // Inside its constructor a behaviour has no scene object yet.
  auto loose = std::make_unique<Talker>();
  // The capture was not cleared, so the single record is the one the constructor wrote.
  ASSERT_EQ(log().Records().size(), 1u);
  EXPECT_EQ(log().Records()[0].text, "<b>[Talker]:</b> constructed");
  EXPECT_EQ(log().Records()[0].context, "");
  loose->LogWarning("still loose");
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "<b>[Talker]:</b> still loose"));
}

// A sink that throws on its first `failures` writes: a standard error or something else.
class ThrowingSink final : public engine::LogSink {
 public:
  ThrowingSink(int failures, bool standard) : failures_(failures), standard_(standard) {}
  void Write(const engine::LogRecord&) override {
    if (failures_ == 0) return;
    // Counts down before throwing, so the sink recovers by itself: with failures 1 the first write
    // throws and the second returns normally.
    --failures_;
    if (standard_) throw std::runtime_error("disk full");
    // An int does not derive from std::exception, so a handler for standard errors alone would let
    // it through.
    throw 7;
  }

 private:
  int failures_;
  bool standard_;
};

// Installed after the fixture's capture, so the capture sees every attempt; removed with the scope.
class ScopedSink {
 public:
  explicit ScopedSink(std::shared_ptr<engine::LogSink> sink) : sink_(std::move(sink)) { engine::Log::AddSink(sink_); }
  // Removal goes by address, and sink_ keeps the object alive until this call has been made.
  ~ScopedSink() { engine::Log::RemoveSink(sink_.get()); }

 private:
  std::shared_ptr<engine::LogSink> sink_;
};

TEST_F(MBWithLogTest, AFailingSinkNeverReachesTheCaller) {
  struct Case {
    const char* why;
    int failures;
    bool standard;
    // What the capture (the sink before the failing one) records: contexts of the attempts, in order.
    std::vector<std::string> contexts;
    bool keptOnStandardError;
  };
  // With failures 1 the write with context "Speaker" throws and the retry with an empty context
  // succeeds, so standard error stays empty. With failures 2 the retry throws as well, and the
  // text goes to standard error. The contexts are the same in both cases because the capture sits
  // before the failing sink.
  const Case cases[] = {
      {"a standard error once: the line goes out again without context", 1, true, {"Speaker", ""}, false},
      {"something that is no standard error, once", 1, false, {"Speaker", ""}, false},
      {"a standard error on the second write too", 2, true, {"Speaker", ""}, true},
      {"something else on the second write too", 2, false, {"Speaker", ""}, true},
  };
  auto& talker = engine().CreateObject("Speaker").AddComponent<Talker>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log().Clear();
    // Made anew for each case, with its own count, and removed at the end of the iteration so that
    // no failing sink is left for the next one.
    ScopedSink failing(std::make_shared<ThrowingSink>(c.failures, c.standard));
    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(talker.LogError("cannot save"));
    // Ends the capture before anything is checked. GoogleTest allows one stderr capture at a time,
    // so each start in this loop needs its matching end.
    const std::string standardError = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> contexts;
    for (const auto& r : log().Records()) {
      EXPECT_EQ(r.text, "<b>[Talker]:</b> cannot save");
      EXPECT_EQ(r.level, LogLevel::Error);
      contexts.push_back(r.context);
    }
    EXPECT_EQ(contexts, c.contexts);
    // Only when every sink write failed is the line kept there.
    EXPECT_EQ(standardError, c.keptOnStandardError ? "<b>[Talker]:</b> cannot save\n" : "");
  }
}

TEST_F(MBWithLogTest, AFailingSinkWithoutASceneObjectNeverReachesTheCallerEither) {
  auto loose = std::make_unique<Talker>();
  for (int failures : {1, 2})
    for (bool standard : {true, false}) {
      SCOPED_TRACE(std::to_string(failures) + (standard ? " standard error(s)" : " other throw(s)"));
      log().Clear();
      ScopedSink failing(std::make_shared<ThrowingSink>(failures, standard));
      ::testing::internal::CaptureStderr();
      EXPECT_NO_THROW(loose->LogWarning("still loose"));
      const std::string standardError = ::testing::internal::GetCapturedStderr();
      // Two attempts are expected even though the first one had no context to drop: the retry does
      // not depend on having a scene object.
      EXPECT_EQ(log().Count("<b>[Talker]:</b> still loose"), 2u);
      EXPECT_EQ(standardError, failures == 2 ? "<b>[Talker]:</b> still loose\n" : "");
    }
}

TEST_F(MBWithLogTest, SystemLinesNameTheEntityObjectAndUseItAsContext) {
  auto& system = engine().CreateObject("Systems").AddComponent<ESWatcher>();
  auto& about = engine().CreateObject("Enemy (3)").AddComponent<CSomething>();
  // The second name is that of the object being logged about, not "Systems", the object that holds
  // the system.
  EXPECT_EQ(system.GetPrefix(about.gameObject()), "<b>[ESWatcher, Enemy (3)]:</b> ");
  log().Clear();
  system.ELog("seen", about);
  system.ELogWarning("heard", about);
  system.ELogError("dead", about);
  const auto& records = log().Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, "<b>[ESWatcher, Enemy (3)]:</b> seen");
  EXPECT_EQ(records[1].level, LogLevel::Warning);
  EXPECT_EQ(records[2].text, "<b>[ESWatcher, Enemy (3)]:</b> dead");
  EXPECT_EQ(records[2].level, LogLevel::Error);
  // The context follows the subject too, so a reader of the log is led to the enemy and not to the
  // system.
  for (const auto& r : records) EXPECT_EQ(r.context, "Enemy (3)");
}

TEST_F(MBWithLogTest, ASystemLineAboutABehaviourOnNoObjectIsAnArgumentError) {
  auto& system = engine().CreateObject("Systems").AddComponent<ESWatcher>();
  CSomething loose;  // not on any scene object yet
  log().Clear();
  EXPECT_REFUSED_THROWING(system.ELogError("dead", loose), std::invalid_argument,
                          "about: ESWatcher logs about a logtest::CSomething that is on no scene object",
                          "ELog is about a behaviour on a scene object");
  // The refusal comes before any write, so no half-made line with a missing object name gets out.
  EXPECT_TRUE(log().Lines().empty());
}

}  // namespace logtest

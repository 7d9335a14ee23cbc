// The recorder and the replayer together: what a run pushes into Input comes back, frame for frame, in
// the same order and to the same effect, when the recording is played into a fresh run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/input.hpp"
#include "engine/platform/input_recorder.hpp"
#include "engine/platform/input_recording.hpp"
#include "engine/platform/input_replayer.hpp"
#include "engine/platform/key_presses.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window_events.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// What the event system would see: each delivered event with the frame it was taken in; and where Input
// says the pointer is as each frame begins (a replay pushes what came after a frame's Input stage at the
// end of that frame: what the frame's later stages read of Input may differ, what the next frame reads
// may not).
struct Delivery {
  int frame;
  PointerPhase phase;
  int pointerId;
  Vec2 position;
  Vec2 delta;
  friend bool operator==(const Delivery&, const Delivery&) = default;
};

class Listener {
 public:
  explicit Listener(Engine& engine) {
    engine.AddHook(FrameStage::Input, 0, [this] {
      for (const PointerEvent& e : Input::TakeEvents())
        deliveries.push_back({Time::frameCount(), e.phase, e.pointerId, e.position, e.delta});
    });
    engine.AddHook(FrameStage::PlatformEvents, -100, [this] { lastPositions.push_back(Input::lastPosition()); });
    resizes_ = WindowEvents::Subscribe([this](WindowEvent e) {
      if (e == WindowEvent::Resized) resizes.push_back({Time::frameCount(), Screen::width(), Screen::height()});
    });
    keys_ = KeyPresses::Subscribe([this](std::string_view key) {
      keys.push_back(std::to_string(Time::frameCount()) + " " + std::string(key));
    });
  }
  ~Listener() {
    WindowEvents::Unsubscribe(resizes_);
    KeyPresses::Unsubscribe(keys_);
  }
  std::vector<Delivery> deliveries;
  std::vector<Vec2> lastPositions;
  std::vector<std::vector<int>> resizes;
  std::vector<std::string> keys;

 private:
  WindowEvents::ListenerId resizes_;
  KeyPresses::ListenerId keys_;
};

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

InputRecording::Header SomeHeader() {
  InputRecording::Header h;
  h.seed = 7;
  h.contentDigest = "0123456789abcdef";
  h.screen = {Screen::width(), Screen::height(), Screen::safeArea()};
  return h;
}

// A recording of one finger's touch at `frame`, ending at `end` (none: cut short).
InputRecording OneTouch(int frame, std::optional<int> end) {
  InputRecording r;
  r.header = SomeHeader();
  InputRecording::Event e;
  e.frame = frame;
  e.pointer = {PointerPhase::Down, 0, Vec2(1, 1), Vec2(0.f)};
  r.events.push_back(e);
  if (end) r.end = InputRecording::End{*end, ""};
  return r;
}

class InputReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    Screen::Reset();
  }
  void TearDown() override {
    Input::Reset();
    Screen::Reset();
    std::error_code ec;
    fs::remove(file_, ec);
  }
  // The run under test: a player who drags (pushed before the Input stage, like the window), a mouse
  // hover between frames (moves only lastPosition), a tap pushed after the Input stage (delivered the
  // next frame), the back key, a screen change, and a second finger.
  static void Play(Engine& engine) {
    engine.AddHook(FrameStage::PlatformEvents, 0, [] {
      switch (Time::frameCount()) {
        case 2: Input::PointerDown(Vec2(10, 20), 0); break;
        case 3: Input::PointerMove(Vec2(15, 40), 0); Input::PointerDown(Vec2(300, 300), 1); break;
        case 4: Input::PointerMove(Vec2(18, 41), 0); break;
        case 5: Input::PointerUp(Vec2(18, 41), 0); Input::PointerUp(Vec2(301, 300), 1); break;
        case 6: KeyPresses::Raise("Escape"); break;
        case 7:
          Screen::SetSize(600, 800);
          WindowEvents::Raise(WindowEvent::Resized);
          break;
        default: break;
      }
    });
    engine.AddHook(FrameStage::Update, 0, [] {
      if (Time::frameCount() == 8) {
        Input::PointerDown(Vec2(50, 60), 0);
        Input::PointerUp(Vec2(50, 60), 0);
      }
    });
    engine.RunFrames(5);
    Input::PointerMove(Vec2(123, 456));  // hover between frames 5 and 6
    engine.RunFrames(5);
  }
  fs::path file_ = fs::temp_directory_path() / ("corvane-input-replay-" + std::to_string(::getpid()) + ".txt");
};

TEST_F(InputReplayTest, AReplayDeliversWhatTheRecordedRunDeliveredAtTheSameFrames) {
  std::vector<Delivery> deliveries;
  std::vector<Vec2> lastPositions;
  std::vector<std::vector<int>> resizes;
  std::vector<std::string> keys;
  {
    Engine engine;
    Listener l(engine);
    InputRecorder recorder(engine, file_, SomeHeader());
    Play(engine);
    std::string error;
    EXPECT_TRUE(recorder.Finish("the end", error)) << error;
    deliveries = l.deliveries;
    lastPositions = l.lastPositions;
    resizes = l.resizes;
    keys = l.keys;
  }
  const struct {
    std::vector<Delivery>& deliveries;
    std::vector<Vec2>& lastPositions;
    std::vector<std::vector<int>>& resizes;
  } recorded{deliveries, lastPositions, resizes};
  ASSERT_EQ(recorded.deliveries.size(), 8u);
  EXPECT_EQ(recorded.deliveries.back().frame, 9);  // pushed after frame 8's Input stage
  EXPECT_EQ(recorded.lastPositions[5], Vec2(123, 456));

  std::string error;
  std::optional<InputRecording> recording = ParseInputRecording(Slurp(file_), file_.string(), error);
  ASSERT_TRUE(recording) << error;
  ASSERT_TRUE(recording->end);
  EXPECT_EQ(*recording->end, (InputRecording::End{10, "the end"}));
  // The tap came after frame 8's Input stage, the hover after frame 5.
  EXPECT_NE(Slurp(file_).find("\n8+ down 0 50 60\n8+ up 0 50 60\n"), std::string::npos) << Slurp(file_);
  EXPECT_NE(Slurp(file_).find("\n5+ move -1 123 456\n"), std::string::npos) << Slurp(file_);
  EXPECT_NE(Slurp(file_).find("\n7 screen 600 800 0 0 600 800\n"), std::string::npos) << Slurp(file_);

  Screen::Reset();
  Input::Reset();
  Engine engine;
  Listener replayed(engine);
  InputReplayer replayer(engine, std::move(*recording));
  // The player's hooks are not there: only the replayer pushes. It stops the run after frame 10.
  while (!engine.stopRequested()) engine.Step();
  EXPECT_EQ(Time::frameCount(), 10);
  EXPECT_TRUE(replayer.reachedEnd());
  EXPECT_EQ(replayed.deliveries, recorded.deliveries);
  EXPECT_EQ(replayed.lastPositions, recorded.lastPositions);
  EXPECT_EQ(replayed.resizes, recorded.resizes);
  EXPECT_EQ(replayed.resizes, (std::vector<std::vector<int>>{{7, 600, 800}}));
  EXPECT_EQ(replayed.keys, keys);
  EXPECT_EQ(replayed.keys, std::vector<std::string>{"6 Escape"});
}

TEST_F(InputReplayTest, WhileReplayingInputTakesNothingButTheRecording) {
  const InputRecording r = OneTouch(2, 3);
  Engine engine;
  {
    InputReplayer replayer(engine, r);
    // A live mouse or keyboard (the window's), or a second tap source.
    EXPECT_FALSE(Input::PointerDown(Vec2(5, 5)));
    int heard = 0;
    const KeyPresses::ListenerId keys = KeyPresses::Subscribe([&](std::string_view) { ++heard; });
    KeyPresses::Raise("Escape");
    KeyPresses::Unsubscribe(keys);
    EXPECT_EQ(heard, 0);
    EXPECT_THROW((InputRecorder{engine, file_, SomeHeader()}), std::runtime_error);
    EXPECT_THROW((InputReplayer{engine, r}), std::runtime_error);
    engine.RunFrames(2);
    EXPECT_TRUE(Input::IsDown(0));
    EXPECT_FALSE(Input::IsDown(Input::kMousePointer));
    Input::CancelAll();  // a focus loss in a window: refused too
    EXPECT_TRUE(Input::IsDown(0));
  }
  EXPECT_FALSE(Input::HasTap());
  EXPECT_FALSE(KeyPresses::HasTap());
  EXPECT_TRUE(Input::PointerDown(Vec2(5, 5)));
}

TEST_F(InputReplayTest, AReplayThatEndsAtFrameZeroStopsAtOnce) {
  InputRecording r;
  r.header = SomeHeader();
  r.end = InputRecording::End{0, ""};
  Engine engine;
  InputReplayer replayer(engine, r);
  EXPECT_TRUE(engine.stopRequested());
  EXPECT_TRUE(replayer.reachedEnd());
}

TEST_F(InputReplayTest, ACutShortRecordingPlaysToItsLastEvent) {
  const InputRecording r = OneTouch(4, std::nullopt);
  Engine engine;
  InputReplayer replayer(engine, r);
  EXPECT_EQ(replayer.lastFrame(), 4);
  engine.RunFrames(100);
  EXPECT_EQ(Time::frameCount(), 4);
  EXPECT_EQ(replayer.eventsPlayed(), 1);
}

TEST_F(InputReplayTest, ARecorderKeepsWhatItHasWhenTheRunEndsWithoutFinish) {
  {
    Engine engine;
    InputRecorder recorder(engine, file_, SomeHeader());
    engine.AddHook(FrameStage::PlatformEvents, 0, [] {
      if (Time::frameCount() == 2) Input::PointerDown(Vec2(3, 4), 0);
    });
    engine.RunFrames(3);
    // Flushed at the end of the frame: a kill now keeps the event.
    EXPECT_NE(Slurp(file_).find("\n2 down 0 3 4\n"), std::string::npos) << Slurp(file_);
  }
  std::string error;
  const auto recording = ParseInputRecording(Slurp(file_), "f", error);
  ASSERT_TRUE(recording) << error;
  EXPECT_FALSE(recording->end);
  EXPECT_FALSE(Input::HasTap());
}

TEST_F(InputReplayTest, ARecordingThatCannotBeWrittenSaysSo) {
  Engine engine;
  EXPECT_THROW((InputRecorder{engine, "/nonexistent-dir/rec.txt", SomeHeader()}), std::runtime_error);
  InputRecorder recorder(engine, "/dev/full", SomeHeader());
  engine.RunFrames(2);
  std::string error;
  EXPECT_FALSE(recorder.Finish("x", error));
  EXPECT_EQ(error, "the recording '/dev/full' could not be written: No space left on device");
}

}  // namespace
}  // namespace engine

#pragma once
// --record FILE and --replay FILE for a whole game run (the format: docs/replay-format.md).
//
// A recording writes what the run starts from (seed, content digest, screen, frame step, saved
// progress) and then every pointer event and screen change with its frame, whether a player or the
// autoplay bot made it; at the end, the frames run and the final-state line (RunSummary). A replay
// builds the same start, plays the events instead of any player or bot, stops after the recorded last
// frame and compares its final state with the recorded one.
//
// Both run on the simulated clock, in a window too: frames are the timeline, each one 1/60 s of game
// time however long it took to show. A replay keeps the player's saved progress out of it: it starts
// from the recorded progress in memory unless a data folder is given. What the command line gives (a
// seed, a size, content, a data folder) wins over the recording's; where it differs the replay warns
// that it may end differently.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/input_recording.hpp"

namespace engine {
class InputRecorder;
class PreferenceStore;
class InputReplayer;
}  // namespace engine

namespace game {

class GameApp;
struct GameOptions;
class RunSummary;

class InputSession {
 public:
  enum class Mode { Record, Replay };
  struct Request {
    Mode mode = Mode::Record;
    std::filesystem::path file;
    // A --size flag was given (its value is in the game options).
    bool sizeGiven = false;
  };
  struct Outcome {
    // 0, or 1 when the recording could not be written or the replay ended in another state.
    int code = 0;
    std::string finalState;
    // Why the code is 1; empty otherwise.
    std::string failure;
  };

  // Before the game is built: adjusts `options` (kept by reference until Start) for the session. A replay
  // reads its file here: std::runtime_error with one line, "FILE:LINE: expected ...", when it cannot.
  InputSession(const Request& request, GameOptions& options);
  ~InputSession();
  InputSession(const InputSession&) = delete;
  InputSession& operator=(const InputSession&) = delete;

  // Once the game is built, before its first frame. Throws std::runtime_error when the recording file
  // cannot be written.
  void Start(GameApp& app);
  // After the run: logs the final state, then writes the end line or compares with the recording.
  Outcome Finish();

  Mode mode() const { return mode_; }

 private:
  void StartRecording(GameApp& app);
  void StartReplay(GameApp& app);
  void CheckPreferences(engine::PreferenceStore& store);

  Mode mode_;
  std::filesystem::path file_;
  bool sizeGiven_ = false;
  // The seed, the saved progress; the rest is filled in at Start.
  engine::InputRecording::Header header_;
  // Replay: what the file holds (the events move to the replayer at Start).
  std::optional<engine::InputRecording> recorded_;
  bool dataDirGiven_ = false;
  std::string dataDir_;
  std::unique_ptr<RunSummary> summary_;
  std::unique_ptr<engine::InputRecorder> recorder_;
  std::unique_ptr<engine::InputReplayer> replayer_;
};

}  // namespace game

#pragma once
// The input recording: what a run took from its player (or its bot) frame by frame, and what it started
// from, so that a replay of the same content with the same seed ends in the same state. Line-based text;
// docs/replay-format.md describes every line with an example.
//
// The parser is a pure function over the text (the fuzz target calls it as it is). It never throws on bad
// input: it stops at the first problem and says it in one line, "SOURCE:LINE: expected ..., found ...".
// What the writer makes the parser reads back unchanged, and the other way round.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/rect.hpp"
#include "engine/platform/input.hpp"

namespace engine {

// The screen as game code reads it (Screen): size in pixels and the safe area.
struct RecordedScreen {
  int width = 0;
  int height = 0;
  Rect safeArea;
  friend bool operator==(const RecordedScreen&, const RecordedScreen&) = default;
};

struct InputRecording {
  static constexpr std::string_view kFormatName = "corvane-input-recording";
  static constexpr int kFormatVersion = 1;
  // A side of the screen, in pixels, at most.
  static constexpr int kMaxScreenSide = 65535;

  // A preference store value: integer, float or text, as the store keeps them.
  using PreferenceValue = std::variant<std::int32_t, float, std::string>;
  struct Preference {
    std::string key;  // never empty
    PreferenceValue value;
    friend bool operator==(const Preference&, const Preference&) = default;
  };

  struct Header {
    std::uint64_t seed = 0;
    // The content the run played (ContentDigest: 16 lower-case hex digits) and where it was read from.
    std::string contentDigest;
    std::string contentPath;
    RecordedScreen screen;
    // Seconds of game and real time per frame (the simulated clock's step).
    double frameStep = 1.0 / 60.0;
    // The preference store as the run began: the saved progress it started from. Keys are unique.
    std::vector<Preference> preferences;
    friend bool operator==(const Header&, const Header&) = default;
  };

  enum class EventKind : std::uint8_t { Pointer, Key, Screen };
  struct Event {
    // When the event was pushed: in `frame` before its Input stage (where the window and the bot push;
    // delivered in that frame), or, with afterInput, later in that frame or after it, before the next
    // one began (by a handler, game code or a test; delivered in the next frame). A replay pushes it at
    // the same point: in the frame's PlatformEvents stage, or at the very end of the frame. Frame 0 is
    // the time before the first frame, so it only comes with afterInput.
    int frame = 1;
    bool afterInput = false;
    EventKind kind = EventKind::Pointer;
    // Pointer: phase, pointer id and position (the delta is Input's to compute; it is not kept).
    PointerEvent pointer;
    // Key: a key press by its name (KeyPresses: "Escape", "AC Back", "F3"); never empty.
    std::string key;
    // Screen: the size and safe area the platform changed the screen to.
    RecordedScreen screen;
  };

  struct End {
    // Frames the run ran, and its final-state line.
    int frame = 0;
    std::string finalState;
    friend bool operator==(const End&, const End&) = default;
  };

  Header header;
  // In the order they were pushed: never back in (frame, afterInput).
  std::vector<Event> events;
  // Missing when the recording was cut short (the process ended before it could finish the file).
  std::optional<End> end;
};

// Parses a whole recording; `source` names it in the error (a file name). Nothing on failure, with
// `error` set to one line.
std::optional<InputRecording> ParseInputRecording(std::string_view text, std::string_view source,
                                                  std::string& error);

// The lines of a recording, each ending in '\n': the header's, one event's, the end line.
std::string InputRecordingHeaderText(const InputRecording::Header& header);
std::string InputRecordingEventLine(const InputRecording::Event& event);
std::string InputRecordingEndLine(const InputRecording::End& end);
// A whole recording.
std::string InputRecordingText(const InputRecording& recording);

}  // namespace engine

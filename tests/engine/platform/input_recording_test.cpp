/*
 * Pins down the text format of input recordings from both sides: what ParseInputRecording accepts
 * or refuses, and what InputRecordingText writes. Most texts are kHeader plus a few lines, passed
 * through Parsed when they must be accepted or through ParseError when they must be refused. The
 * error rows compare whole messages, with line numbers, so the parser's wording and the length of
 * kHeader are part of the contract. The round-trip tests go from recording to text and back, and
 * from hand-written text to the writer's own form, which must then stay unchanged.
 */
#include "engine/platform/input_recording.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace engine {
namespace {

constexpr const char* kHeader =
    "corvane-input-recording 1\n"
    "seed 7\n"
    "content 2c52b69a9635fb1c /work/main/content\n"
    "screen 540 960 0 0 540 960\n"
    "step 0.016666666666666666\n";

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. If the
// text is parsed after all, the failure shows that text and the caller's comparison still runs.
std::string ParseError(const std::string& text) {
  std::string error;
  const auto recording = ParseInputRecording(text, "rec.txt", error);
  EXPECT_FALSE(recording) << "parsed: " << text;
  return error;
}

// A refused text fails the test here and yields an empty recording, so the caller never
// dereferences an empty optional. A success must also leave the error string empty.
InputRecording Parsed(const std::string& text) {
  std::string error;
  auto recording = ParseInputRecording(text, "rec.txt", error);
  EXPECT_TRUE(recording) << error;
  EXPECT_EQ(error, "");
  return recording.value_or(InputRecording{});
}

// Compares fields that do not belong to an event's kind as well, so a key event read back must
// keep the same pointer and screen defaults as the one written. Different sizes end this helper
// before the loop can index past the shorter list, but the calling test goes on.
void ExpectSameEvents(const InputRecording& a, const InputRecording& b) {
  ASSERT_EQ(a.events.size(), b.events.size());
  for (std::size_t i = 0; i < a.events.size(); ++i) {
    SCOPED_TRACE(i);
    const auto &x = a.events[i], &y = b.events[i];
    EXPECT_EQ(x.frame, y.frame);
    EXPECT_EQ(x.afterInput, y.afterInput);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.pointer.phase, y.pointer.phase);
    EXPECT_EQ(x.pointer.pointerId, y.pointer.pointerId);
    // Exact comparison without a tolerance: the written digits must give back the same float.
    // Since -0 equals 0 here, a lost sign would go unnoticed at this point.
    EXPECT_EQ(x.pointer.position, y.pointer.position);
    EXPECT_EQ(x.key, y.key);
    EXPECT_EQ(x.screen, y.screen);
  }
}

TEST(InputRecordingTest, ReadsEveryKindOfLine) {
  // The double space in the text preference matters: its value is the rest of the line, not a list
  // of words. Preferences come before the first event, because a header line after an event is
  // refused.
  const InputRecording r = Parsed(std::string(kHeader) +
                                  "pref Level int 3\n"
                                  "pref Volume float 0.5\n"
                                  "pref Name text two  words\n"
                                  "# a comment, and a blank line\n"
                                  "\n"
                                  "112 down 0 270 280.5\r\n"  // a line end from another system
                                  "112\tup  0 270 280.5\n"    // any run of blanks separates
                                  "140 move -1 -3.25 1e3\n"
                                  "140+ cancel 2 0 0\n"
                                  "200 key Escape\n"
                                  "201+ key AC\\x20Back\n"
                                  "300 screen 1080 1920 0 60 1080 1800\n"
                                  "end 1200 Final state: frame 1200, rounds started 1\n"
                                  "# after the end, comments only\n");
  EXPECT_EQ(r.header.seed, 7u);
  EXPECT_EQ(r.header.contentDigest, "2c52b69a9635fb1c");
  EXPECT_EQ(r.header.contentPath, "/work/main/content");
  EXPECT_EQ(r.header.screen, (RecordedScreen{540, 960, {0, 0, 540, 960}}));
  // The decimal in kHeader reads as exactly the double nearest to 1/60, so plain equality holds.
  EXPECT_EQ(r.header.frameStep, 1.0 / 60.0);
  ASSERT_EQ(r.header.preferences.size(), 3u);
  EXPECT_EQ(r.header.preferences[0], (InputRecording::Preference{"Level", std::int32_t{3}}));
  EXPECT_EQ(r.header.preferences[1], (InputRecording::Preference{"Volume", 0.5f}));
  EXPECT_EQ(r.header.preferences[2], (InputRecording::Preference{"Name", std::string("two  words")}));
  // Seven lines carry events; the comments, the blank line and the 'end' line add none.
  ASSERT_EQ(r.events.size(), 7u);
  EXPECT_EQ(r.events[0].frame, 112);
  EXPECT_EQ(r.events[0].pointer.phase, PointerPhase::Down);
  EXPECT_EQ(r.events[0].pointer.pointerId, 0);
  EXPECT_EQ(r.events[0].pointer.position, Vec2(270.f, 280.5f));
  EXPECT_EQ(r.events[1].pointer.phase, PointerPhase::Up);
  EXPECT_EQ(r.events[2].pointer.phase, PointerPhase::Move);
  EXPECT_EQ(r.events[2].pointer.pointerId, Input::kMousePointer);
  // Exponents are accepted, so 1e3 arrives as 1000.
  EXPECT_EQ(r.events[2].pointer.position, Vec2(-3.25f, 1000.f));
  EXPECT_EQ(r.events[3].pointer.phase, PointerPhase::Cancel);
  // The plus sign is split from the number: "140+" is still frame 140, with afterInput set, and
  // may follow a plain 140 line.
  EXPECT_EQ(r.events[3].frame, 140);
  EXPECT_TRUE(r.events[3].afterInput);
  EXPECT_FALSE(r.events[2].afterInput);
  EXPECT_EQ(r.events[4].kind, InputRecording::EventKind::Key);
  EXPECT_EQ(r.events[4].key, "Escape");
  // The escape \x20 is decoded after the line is split at blanks. A plain space would make "Back"
  // a second token, which the parser refuses after a key's name.
  EXPECT_EQ(r.events[5].key, "AC Back");
  EXPECT_TRUE(r.events[5].afterInput);
  EXPECT_EQ(r.events[6].kind, InputRecording::EventKind::Screen);
  EXPECT_EQ(r.events[6].screen, (RecordedScreen{1080, 1920, {0, 60, 1080, 1800}}));
  ASSERT_TRUE(r.end);
  EXPECT_EQ(*r.end, (InputRecording::End{1200, "Final state: frame 1200, rounds started 1"}));
}

// A missing 'end' line is no error: the events read so far stand, and the empty end tells the
// reader that the recording stopped early.
TEST(InputRecordingTest, ACutShortRecordingHasNoEnd) {
  const InputRecording r = Parsed(std::string(kHeader) + "5 down 0 1 1\n");
  EXPECT_EQ(r.events.size(), 1u);
  EXPECT_FALSE(r.end);
  // A header alone is a recording of nothing.
  EXPECT_TRUE(Parsed(kHeader).events.empty());
}

// Each row: a line that is wrong in one way, and the one line the parser says about it.
TEST(InputRecordingTest, RefusesEachKindOfBadLineWithItsPlaceAndWhatWasExpected) {
  // A std::string copy, because two character pointers cannot be joined with + in the rows below.
  const std::string h = kHeader;
  const std::string kBadFrame =
      "rec.txt:6: expected the event's frame, a whole number of 1 or more, or 0 or more with '+' (after the frame's "
      "input), found ";
  struct Case {
    const char* why;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"empty file", "", "rec.txt:1: expected the first line to be 'corvane-input-recording 1', found an empty file"},
      {"not a recording", "{\"json\": 1}\n",
       "rec.txt:1: expected the first line to be 'corvane-input-recording 1', found a line starting with '{\"json\":'"},
      {"no version", "corvane-input-recording\n",
       "rec.txt:1: expected the format version after 'corvane-input-recording', found the end of the line"},
      {"a newer format", "corvane-input-recording 2\n",
       "rec.txt:1: expected format version 1, found 2 (a recording this build cannot read)"},
      {"junk after the version", "corvane-input-recording 1 x\n",
       "rec.txt:1: expected the end of the line after the format version, found 'x'"},
      {"missing header line", "corvane-input-recording 1\nseed 7\n",
       "rec.txt:3: expected a 'content' line in the header, found the end of the file"},
      {"event before the header is whole", "corvane-input-recording 1\nseed 7\n5 down 0 1 1\n",
       "rec.txt:3: expected a 'content' line in the header, found an event first"},
      {"end before the header is whole", "corvane-input-recording 1\nend 5\n",
       "rec.txt:2: expected a 'seed' line in the header, found 'end' first"},
      {"seed twice", h + "seed 8\n",
       "rec.txt:6: expected each header line once, found a second 'seed' line (the first is line 2)"},
      {"negative seed", "corvane-input-recording 1\nseed -1\n",
       "rec.txt:2: expected the seed, a whole number from 0 to 18446744073709551615, found '-1'"},
      {"seed too large", "corvane-input-recording 1\nseed 18446744073709551616\n",
       "rec.txt:2: expected the seed, a whole number from 0 to 18446744073709551615, found '18446744073709551616'"},
      {"short digest", "corvane-input-recording 1\ncontent 2c52b69a\n",
       "rec.txt:2: expected the content digest, 16 lower-case hex digits, found '2c52b69a'"},
      {"upper-case digest", "corvane-input-recording 1\ncontent 2C52B69A9635FB1C\n",
       "rec.txt:2: expected the content digest, 16 lower-case hex digits, found '2C52B69A9635FB1C'"},
      {"bad escape", "corvane-input-recording 1\ncontent 2c52b69a9635fb1c C:\\content\n",
       "rec.txt:2: expected the content folder with '\\\\' or '\\xHH' after each backslash"},
      {"zero width", "corvane-input-recording 1\nscreen 0 960 0 0 0 0\n",
       "rec.txt:2: expected the screen width, 1 to 65535 pixels, found '0'"},
      {"safe area missing", "corvane-input-recording 1\nscreen 540 960 0 0 540\n",
       "rec.txt:2: expected the safe area's height, a number of 0 or more, found the end of the line"},
      {"safe area outside", "corvane-input-recording 1\nscreen 540 960 10 0 540 960\n",
       "rec.txt:2: expected a safe area inside the 540 x 960 screen"},
      {"safe area not a number", "corvane-input-recording 1\nscreen 540 960 nan 0 540 960\n",
       "rec.txt:2: expected the safe area's x, a number of 0 or more, found 'nan'"},
      {"zero step", "corvane-input-recording 1\nstep 0\n",
       "rec.txt:2: expected the frame step, seconds above 0 and at most 1, found '0'"},
      {"unknown header line", "corvane-input-recording 1\nspeed 2\n",
       "rec.txt:2: expected a header line (seed, content, screen, step, pref), an event ('FRAME KIND ...') or 'end', "
       "found 'speed'"},
      {"preference type", h + "pref Level long 3\n",
       "rec.txt:6: expected the preference type (int, float or text), found 'long'"},
      {"preference out of range", h + "pref Level int 4294967296\n",
       "rec.txt:6: expected a 32-bit integer, found '4294967296'"},
      {"preference twice", h + "pref Level int 1\npref Level int 2\n",
       "rec.txt:7: expected each preference key once, found 'Level' again"},
      {"preference without key", h + "pref\n", "rec.txt:6: expected a preference key after 'pref', found the end of the line"},
      {"header after events", h + "5 down 0 1 1\nseed 8\n",
       "rec.txt:7: expected an event or 'end', found the header line 'seed' after the first event (line 6)"},
      // Frame 0 has no Input stage: only what came before the first frame, after its "input".
      {"frame zero before input", h + "0 down 0 1 1\n", kBadFrame + "'0'"},
      {"frame with a sign", h + "+5 down 0 1 1\n", kBadFrame + "'+5'"},
      {"a sign alone", h + "+ down 0 1 1\n", kBadFrame + "'+'"},
      {"two pluses", h + "5++ down 0 1 1\n", kBadFrame + "'5++'"},
      {"frame too large", h + "2147483648 down 0 1 1\n", kBadFrame + "'2147483648'"},
      {"frames going back", h + "9 down 0 1 1\n8+ up 0 1 1\n",
       "rec.txt:7: expected a frame of 9 or later (frames never go back), found '8+'"},
      {"before input after after", h + "9+ down 0 1 1\n9 up 0 1 1\n",
       "rec.txt:7: expected a frame of 9+ or later (frames never go back), found '9'"},
      {"unknown kind", h + "5 tap 0 1 1\n",
       "rec.txt:6: expected the event's kind (down, move, up, cancel, key or screen), found 'tap'"},
      {"no kind", h + "5\n", "rec.txt:6: expected the event's kind (down, move, up, cancel, key or screen), found the end of the line"},
      {"pointer below the mouse", h + "5 down -2 1 1\n",
       "rec.txt:6: expected the pointer, -1 for the mouse or 0 and up for fingers, found '-2'"},
      {"position not finite", h + "5 move 0 inf 1\n",
       "rec.txt:6: expected the pointer's x, a finite number of pixels, found 'inf'"},
      {"position missing", h + "5 move 0 1\n",
       "rec.txt:6: expected the pointer's y, a finite number of pixels, found the end of the line"},
      {"junk after the position", h + "5 move 0 1 2 3\n",
       "rec.txt:6: expected the end of the line after the position, found '3'"},
      {"key without a name", h + "5 key\n", "rec.txt:6: expected the key's name after 'key', found the end of the line"},
      {"key with two names", h + "5 key Left Shift\n",
       "rec.txt:6: expected the end of the line after the key's name, found 'Shift'"},
      {"screen event outside", h + "5 screen 100 100 0 0 200 100\n",
       "rec.txt:6: expected a safe area inside the 100 x 100 screen"},
      {"end before the last event", h + "9 down 0 1 1\nend 8\n",
       "rec.txt:7: expected the run to end at the last event's frame 9 or later, found 8"},
      {"end without frames", h + "end\n",
       "rec.txt:6: expected the frames the run ran, a whole number of 0 or more, found the end of the line"},
      {"lines after the end", h + "end 5\n6 down 0 1 1\n",
       "rec.txt:7: expected nothing after the 'end' line (line 6), found '6'"},
      {"binary garbage is shown escaped", h + "\x01\x7f\xff\n",
       "rec.txt:6: expected a header line (seed, content, screen, step, pref), an event ('FRAME KIND ...') or 'end', "
       "found '\\x01\\x7f\xff'"},
      {"long tokens are cut", h + std::string(100, 'z') + "\n",
       "rec.txt:6: expected a header line (seed, content, screen, step, pref), an event ('FRAME KIND ...') or 'end', "
       "found '" + std::string(40, 'z') + "...'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The whole message is compared, so a change of wording in the parser has to be made in the
    // table as well.
    EXPECT_EQ(ParseError(c.text), c.error);
  }
}

TEST(InputRecordingTest, TheErrorNamesItsSourceOnOneLineWhateverItsName) {
  std::string error;
  EXPECT_FALSE(ParseInputRecording("x\n", "odd\nname", error));
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  // rfind with position 0 can match at the start alone, which makes this a prefix test. The line
  // break in the name must come out as the four characters \x0a.
  EXPECT_EQ(error.rfind("odd\\x0aname:1: ", 0), 0u) << error;
}

TEST(InputRecordingTest, WhatIsWrittenReadsBackTheSame) {
  InputRecording r;
  // The largest unsigned 64-bit value, which a signed or floating-point path would not carry
  // through.
  r.header.seed = 18446744073709551615u;
  r.header.contentDigest = "0123456789abcdef";
  // Blanks at the ends, a backslash, a control byte and UTF-8: all survive.
  r.header.contentPath = " /tmp/con tent\\x\t\xc3\xa9 ";
  // The safe area has to lie inside the screen or reading back would be refused: 84.5 + 2200.25 =
  // 2284.75, below 2340.
  r.header.screen = {1080, 2340, {0.f, 84.5f, 1080.f, 2200.25f}};
  r.header.frameStep = 1.0 / 30.0;
  // The lowest 32-bit integer is written as a subtraction because 2147483648 does not fit an int
  // literal. The key with spaces has to be escaped to stay one token, 1e-45f is the smallest float
  // above zero, and the blanks around the last text must not be trimmed.
  r.header.preferences = {{"Level", std::int32_t{-2147483647 - 1}},
                          {"key with spaces", 0.1f},
                          {"Tiny", 1e-45f},
                          {"Empty", std::string()},
                          {"Text", std::string("  both ends  ")}};
  // Leaves kind at its default, so that default has to be the pointer kind. The last pointer
  // member has no place in the line format, and ExpectSameEvents does not compare it.
  const auto pointer = [](int frame, bool afterInput, PointerPhase phase, Vec2 at) {
    InputRecording::Event e;
    e.frame = frame;
    e.afterInput = afterInput;
    e.pointer = {phase, 3, at, Vec2(0.f)};
    return e;
  };
  // Events are added in the order the parser demands: 0+, 1, 1+, 1+ and then the highest frame.
  // Frame 0 is valid only with afterInput, and two events at the same place keep their order.
  r.events.push_back(pointer(0, true, PointerPhase::Down, Vec2(0.1f, -7.000001f)));
  r.events.push_back(pointer(1, false, PointerPhase::Move, Vec2(1e-30f, 3e30f)));
  r.events.push_back(pointer(1, true, PointerPhase::Up, Vec2(-0.f, 0.f)));
  InputRecording::Event key;
  key.frame = 1;
  key.afterInput = true;
  key.kind = InputRecording::EventKind::Key;
  key.key = "AC Back\\";
  r.events.push_back(key);
  InputRecording::Event screen;
  // The largest frame the parser takes. The end below names the same number, which is allowed
  // because a run may end at its last event's frame.
  screen.frame = 2147483647;
  screen.kind = InputRecording::EventKind::Screen;
  // Both limits of a screen side at once, 65535 and 1, with a fractional safe area that still
  // fits.
  screen.screen = {65535, 1, {0.f, 0.f, 0.5f, 1.f}};
  r.events.push_back(screen);
  // Trailing blanks of a hand-written end text are dropped, so the writer has to escape this one
  // for it to survive.
  r.end = InputRecording::End{2147483647, "Final state: \\ with a backslash "};

  const std::string text = InputRecordingText(r);
  const InputRecording back = Parsed(text);
  EXPECT_EQ(back.header, r.header);
  ExpectSameEvents(back, r);
  EXPECT_EQ(back.end, r.end);
  // Beyond equal values, a second write must give the same bytes, so the writer's form is stable.
  EXPECT_EQ(InputRecordingText(back), text);
}

TEST(InputRecordingTest, WhatIsReadWritesBackAsTheSameRecording) {
  // Hand-written, with blanks and comments the writer does not make: the second write is the first.
  const std::string text = std::string(kHeader) + "# note\n" + "7  move 0   1.50 2\n" + "end 9   done  \n";
  const InputRecording once = Parsed(text);
  const std::string written = InputRecordingText(once);
  // Shows what is normalised: the comment goes, runs of blanks shrink to one, 1.50 becomes 1.5 and
  // the blanks after "done" vanish, while the header comes back unchanged.
  EXPECT_EQ(written, std::string(kHeader) + "7 move 0 1.5 2\nend 9 done\n");
  EXPECT_EQ(InputRecordingText(Parsed(written)), written);
}

TEST(InputRecordingTest, NonFiniteFloatPreferencesSurviveSinceAStoreMayHoldThem) {
  InputRecording r;
  // The digest and the screen are filled in because the parser insists on 16 hex digits and on
  // sides of at least one pixel. The seed and the step keep their defaults, which must therefore
  // be readable too.
  r.header.contentDigest = "0123456789abcdef";
  r.header.screen = {1, 1, {0, 0, 1, 1}};
  r.header.preferences = {{"Inf", std::numeric_limits<float>::infinity()}, {"NaN", std::nanf("")}};
  const InputRecording back = Parsed(InputRecordingText(r));
  ASSERT_EQ(back.header.preferences.size(), 2u);
  EXPECT_EQ(std::get<float>(back.header.preferences[0].value), std::numeric_limits<float>::infinity());
  // NaN is not equal to itself, so neither this value nor the header as a whole can be checked
  // with ==.
  EXPECT_TRUE(std::isnan(std::get<float>(back.header.preferences[1].value)));
}

}  // namespace
}  // namespace engine

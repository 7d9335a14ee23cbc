/*
 * Converts an input recording between its line-based text and the InputRecording struct. The
 * writers produce the header, event lines and end line separately, so that a recorder can append
 * them as a run goes. For reading, Parser::Run splits the text into lines, Line picks a handler by
 * the first token, and the handlers take their fields from Fields and fill one shared recording.
 * The first check that fails puts a message with the line number in the caller's error string and
 * ends the parse, so the caller gets a whole recording or none.
 */
#include "engine/platform/input_recording.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace engine {
namespace {

using Recording = InputRecording;

// ---- Writing ----

// Text fields are written as they are except for what would break the line or its reading: '\' as
// "\\", control bytes as "\xHH", and blanks that the reader would take for separators ("\x20", "\x09":
// every blank of a token, the leading and trailing ones of a rest-of-line text).
std::string Escape(std::string_view text, bool token) {
  std::string out;
  out.reserve(text.size());
  const auto hex = [&](unsigned char c) {
    // The high four bits give the first digit and the low four the second: byte 0x7f becomes \x7f.
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As a signed char, bytes from 0x80 up would be negative and pass for control bytes. Unsigned,
    // they go out unchanged, so UTF-8 text stays readable.
    const auto c = static_cast<unsigned char>(text[i]);
    const bool blank = c == ' ' || c == '\t';
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7f || (blank && (token || i == 0 || i + 1 == text.size()))) {
      hex(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Shortest text that reads back as the same value.
template <class T>
std::string Number(T value) {
  // Room to spare: the longest double in this form, such as -1.7976931348623157e+308, takes 24
  // characters. to_chars adds no terminating zero, hence the string built from the two ends.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc{} ? std::string(buf, end) : std::string("0");
}

// The order of the fields is the one Parser::Screen reads them in.
std::string ScreenFields(const RecordedScreen& s) {
  return Number(s.width) + " " + Number(s.height) + " " + Number(s.safeArea.x) + " " + Number(s.safeArea.y) + " " +
         Number(s.safeArea.width) + " " + Number(s.safeArea.height);
}

std::string_view PhaseName(PointerPhase phase) {
  switch (phase) {
    case PointerPhase::Down: return "down";
    case PointerPhase::Move: return "move";
    case PointerPhase::Up: return "up";
    case PointerPhase::Cancel: return "cancel";
  }
  return "down";
}

// ---- Reading ----

constexpr std::string_view kHeaderKeys = "seed, content, screen, step, pref";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A token or a value as it may stand in an error line: printable, short.
std::string Shown(std::string_view text) {
  constexpr std::size_t kMax = 40;
  // Cut before escaping, so the cut cannot split an escape sequence. The limit counts source
  // bytes: 40 control bytes still show as 160 characters.
  std::string out = Escape(text.substr(0, kMax), false);
  if (text.size() > kMax) out += "...";
  return "'" + out + "'";
}

// Builds messages of the form `source:12: what`. It refers to the caller's source name and error
// string without copying them, so both must outlive it. The source is escaped to keep a control
// byte in its name from breaking the line.
class Failure {
 public:
  Failure(std::string_view source, std::string& error) : source_(source), error_(error) {}
  // Always false, so that a check reads `return fail(...)`.
  bool operator()(int line, std::string_view what) const {
    error_ = Escape(source_, false) + ":" + std::to_string(line) + ": " + std::string(what);
    return false;
  }

 private:
  std::string_view source_;
  std::string& error_;
};

// The fields of one line, left to right.
class Fields {
 public:
  // Works on views only: the tokens point into the text being parsed and live as long as that text
  // does.
  explicit Fields(std::string_view line) : rest_(line) {}
  // The next blank-separated token; empty at the end of the line.
  std::string_view Next() {
    SkipBlanks();
    std::size_t n = 0;
    while (n < rest_.size() && !IsBlank(rest_[n])) ++n;
    // From "  12 down" the first call returns "12" and leaves " down" for the next one.
    std::string_view token = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return token;
  }
  // Everything left, without the blanks around it.
  std::string_view Rest() {
    SkipBlanks();
    std::string_view r = rest_;
    while (!r.empty() && IsBlank(r.back())) r.remove_suffix(1);
    // Leaves the line empty, so a LineEnds after a rest-of-line text passes.
    rest_ = {};
    return r;
  }

 private:
  void SkipBlanks() {
    while (!rest_.empty() && IsBlank(rest_.front())) rest_.remove_prefix(1);
  }
  std::string_view rest_;
};

std::string Found(std::string_view token) { return token.empty() ? "the end of the line" : Shown(token); }

// The whole token must be the number: "12x" fails, and so does "+5", because from_chars takes no
// plus sign. A value too large for T fails as well. `out` may be set even when the result is
// false, as "12x" stores 12.
template <class T>
bool ParseInteger(std::string_view token, T& out) {
  if (token.empty()) return false;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
  return ec == std::errc{} && end == token.data() + token.size();
}

// from_chars also reads "inf" and "nan"; finiteOnly refuses them for values that later take part
// in arithmetic, such as positions and sizes.
template <class T>
bool ParseReal(std::string_view token, T& out, bool finiteOnly) {
  if (token.empty()) return false;
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out);
  if (ec != std::errc{} || end != token.data() + token.size()) return false;
  return !finiteOnly || std::isfinite(out);
}

// Upper-case digits are read too, although Escape writes lower-case ones. -1 marks anything that
// is not a hex digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The reverse of Escape: in `a\x20b` the digits give 2 * 16 + 0 = 32, a space. A lone backslash or
// an unknown escape returns false and leaves `out` with the part before it.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Tested before the hex form and consumed as a pair, so `\\x41` reads as a backslash followed
    // by the plain text x41, not as an escaped letter.
    if (i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      i += 1;
    } else if (i + 3 < text.size() && text[i + 1] == 'x' && HexValue(text[i + 2]) >= 0 &&
               HexValue(text[i + 3]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Good for one Run: the line numbers and the recording build up in the members, and Run moves the
// recording out at the end.
class Parser {
 public:
  Parser(std::string_view source, std::string& error) : fail_(source, error) {}

  std::optional<Recording> Run(std::string_view text) {
    int number = 0;
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      // The text becomes empty after a final line break, so "a\n" counts as one line, not two.
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      // Accepts files with CRLF line ends. No data is lost, because Escape writes a carriage
      // return inside a text as \x0d.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!Line(++number, line)) return std::nullopt;
    }
    // Only a text without a single byte gets here; a lone line break is a first line, which Magic
    // refuses.
    if (number == 0) {
      fail_(1, Expected("the first line", ExpectedMagic(), "an empty file"));
      return std::nullopt;
    }
    // An 'end' line is not demanded: the recording of a run that was killed still parses, with its
    // `end` unset. A missing header line is reported one past the last line.
    if (!HeaderComplete(number + 1, "the end of the file")) return std::nullopt;
    return std::move(recording_);
  }

 private:
  static std::string ExpectedMagic() {
    return "'" + std::string(Recording::kFormatName) + " " + std::to_string(Recording::kFormatVersion) + "'";
  }
  static std::string Expected(std::string_view what, std::string_view expected, std::string_view found) {
    return "expected " + std::string(what) + " to be " + std::string(expected) + ", found " + std::string(found);
  }

  // The order of the checks matters. The first line must be the format line, so not even a comment
  // may precede it, while blank lines and comments are skipped everywhere after it, also below
  // 'end'.
  bool Line(int number, std::string_view line) {
    Fields f(line);
    if (number == 1) return Magic(number, f);
    std::string_view first = f.Next();
    if (first.empty() || first.front() == '#') return true;  // blank line or comment
    if (end_) {
      return fail_(number, "expected nothing after the 'end' line (line " + std::to_string(endLine_) +
                               "), found " + Shown(first));
    }
    const char c = first.front();
    // Signs count as the start of an event, so that "-3 down" gets the message about frame numbers
    // instead of the one about unknown lines.
    if ((c >= '0' && c <= '9') || c == '-' || c == '+') return Event(number, first, f);
    if (first == "end") return End(number, f);
    if (first == "seed" || first == "content" || first == "screen" || first == "step" || first == "pref") {
      // The header is closed by the first event, which was accepted on the strength of a complete
      // header.
      if (firstEventLine_ != 0) {
        return fail_(number, "expected an event or 'end', found the header line " + Shown(first) +
                                 " after the first event (line " + std::to_string(firstEventLine_) + ")");
      }
      return Header(number, first, f);
    }
    return fail_(number, "expected a header line (" + std::string(kHeaderKeys) +
                             "), an event ('FRAME KIND ...') or 'end', found " + Shown(first));
  }

  bool Magic(int number, Fields& f) {
    const std::string_view name = f.Next();
    if (name != Recording::kFormatName)
      return fail_(number, Expected("the first line", ExpectedMagic(), "a line starting with " + Found(name)));
    const std::string_view version = f.Next();
    int v = 0;
    if (!ParseInteger(version, v))
      return fail_(number, "expected the format version after '" + std::string(Recording::kFormatName) +
                               "', found " + Found(version));
    // Only the exact version is read; older and newer ones are refused alike.
    if (v != Recording::kFormatVersion)
      return fail_(number, "expected format version " + std::to_string(Recording::kFormatVersion) + ", found " +
                               std::to_string(v) + " (a recording this build cannot read)");
    return LineEnds(number, f, "the format version");
  }

  bool LineEnds(int number, Fields& f, std::string_view after) {
    const std::string_view extra = f.Next();
    if (extra.empty()) return true;
    return fail_(number, "expected the end of the line after " + std::string(after) + ", found " + Shown(extra));
  }

  // The line a header key was first given on (0: not yet).
  int& Seen(std::string_view key) {
    if (key == "seed") return seedLine_;
    if (key == "content") return contentLine_;
    if (key == "screen") return screenLine_;
    // Any other key lands here, so callers may pass only the four required ones; Header handles
    // 'pref' before it asks.
    return stepLine_;
  }

  bool Header(int number, std::string_view key, Fields& f) {
    Recording::Header& h = recording_.header;
    if (key == "pref") return Preference(number, f);
    // A reference, so the assignment below records the line in the matching member.
    int& seen = Seen(key);
    if (seen != 0)
      return fail_(number, "expected each header line once, found a second " + Shown(key) + " line (the first is line " +
                               std::to_string(seen) + ")");
    seen = number;
    if (key == "seed") {
      const std::string_view t = f.Next();
      if (!ParseInteger(t, h.seed))
        return fail_(number, "expected the seed, a whole number from 0 to 18446744073709551615, found " + Found(t));
      return LineEnds(number, f, "the seed");
    }
    if (key == "content") {
      const std::string_view digest = f.Next();
      // Stricter than HexValue: upper-case digits are refused, and so is any length but 16.
      bool hex = digest.size() == 16;
      for (char c : digest) hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
      if (!hex) return fail_(number, "expected the content digest, 16 lower-case hex digits, found " + Found(digest));
      h.contentDigest = std::string(digest);
      // The folder is the rest of the line and may contain blanks, so there is no LineEnds check.
      // A missing folder reads as an empty one, which is how the writer leaves it out.
      if (!Unescape(f.Rest(), h.contentPath))
        return fail_(number, "expected the content folder with '\\\\' or '\\xHH' after each backslash");
      return true;
    }
    if (key == "screen") {
      if (!Screen(number, f, h.screen)) return false;
      return LineEnds(number, f, "the safe area");
    }
    const std::string_view t = f.Next();
    // A step of 1/60 s passes; 0, a negative step and 1.5 do not.
    if (!ParseReal(t, h.frameStep, true) || !(h.frameStep > 0.0) || h.frameStep > 1.0)
      return fail_(number, "expected the frame step, seconds above 0 and at most 1, found " + Found(t));
    return LineEnds(number, f, "the frame step");
  }

  bool Preference(int number, Fields& f) {
    Recording::Preference p;
    const std::string_view key = f.Next();
    if (key.empty()) return fail_(number, "expected a preference key after 'pref', found the end of the line");
    if (!Unescape(key, p.key) || p.key.empty())
      return fail_(number, "expected a preference key with '\\\\' or '\\xHH' after each backslash, found " + Shown(key));
    // Compares the keys after unescaping, so `ab` and `a\x62` count as the same key.
    for (const Recording::Preference& other : recording_.header.preferences)
      if (other.key == p.key) return fail_(number, "expected each preference key once, found " + Shown(key) + " again");
    const std::string_view type = f.Next();
    if (type == "int") {
      std::int32_t v = 0;
      const std::string_view t = f.Next();
      if (!ParseInteger(t, v)) return fail_(number, "expected a 32-bit integer, found " + Found(t));
      p.value = v;
    } else if (type == "float") {
      float v = 0.f;
      const std::string_view t = f.Next();
      // Infinity and NaN are allowed here: a preference is only a stored value, and Number writes
      // them in a form that from_chars reads back.
      if (!ParseReal(t, v, false)) return fail_(number, "expected a float, found " + Found(t));
      p.value = v;
    } else if (type == "text") {
      std::string v;
      // With nothing after 'text' the value is the empty string, matching a writer that omits
      // empty texts.
      if (!Unescape(f.Rest(), v))
        return fail_(number, "expected the text with '\\\\' or '\\xHH' after each backslash");
      p.value = std::move(v);
    } else {
      return fail_(number, "expected the preference type (int, float or text), found " + Found(type));
    }
    recording_.header.preferences.push_back(std::move(p));
    // Matters for int and float; a text has already taken the whole line.
    return LineEnds(number, f, "the value");
  }

  // Shared by the header's screen line and the screen events. Checking for the end of the line is
  // left to the caller.
  bool Screen(int number, Fields& f, RecordedScreen& s) {
    const std::string_view w = f.Next();
    if (!ParseInteger(w, s.width) || s.width < 1 || s.width > Recording::kMaxScreenSide)
      return fail_(number, "expected the screen width, 1 to " + std::to_string(Recording::kMaxScreenSide) +
                               " pixels, found " + Found(w));
    const std::string_view h = f.Next();
    if (!ParseInteger(h, s.height) || s.height < 1 || s.height > Recording::kMaxScreenSide)
      return fail_(number, "expected the screen height, 1 to " + std::to_string(Recording::kMaxScreenSide) +
                               " pixels, found " + Found(h));
    // Each part is finite and not negative before the sums below are compared. On a screen 1080
    // wide, x 40 with width 1040 reaches exactly 1080 and passes; width 1041 does not.
    float* parts[] = {&s.safeArea.x, &s.safeArea.y, &s.safeArea.width, &s.safeArea.height};
    static constexpr const char* kNames[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
      const std::string_view t = f.Next();
      if (!ParseReal(t, *parts[i], true) || *parts[i] < 0.f)
        return fail_(number, std::string("expected the safe area's ") + kNames[i] + ", a number of 0 or more, found " +
                                 Found(t));
    }
    // Screen::SetSafeArea's own rule, so that a replay can always apply what it read.
    if (s.safeArea.x + s.safeArea.width > static_cast<float>(s.width) ||
        s.safeArea.y + s.safeArea.height > static_cast<float>(s.height))
      return fail_(number, "expected a safe area inside the " + std::to_string(s.width) + " x " +
                               std::to_string(s.height) + " screen");
    return true;
  }

  // Reports the first missing key in the order of kRequired, at the line where the gap was
  // noticed. Preferences are optional and not checked.
  bool HeaderComplete(int number, std::string_view at) {
    static constexpr std::string_view kRequired[] = {"seed", "content", "screen", "step"};
    for (std::string_view key : kRequired)
      if (Seen(key) == 0)
        return fail_(number, "expected a '" + std::string(key) + "' line in the header, found " + std::string(at));
    return true;
  }

  bool Frame(int number, std::string_view token, int least, std::string_view what, int& out) {
    if (!ParseInteger(token, out) || out < least)
      return fail_(number, "expected " + std::string(what) + ", a whole number of " + std::to_string(least) +
                               " or more, found " + Found(token));
    return true;
  }

  bool Event(int number, std::string_view first, Fields& f) {
    // Checked once, at the first event: from then on Line refuses header lines, so the header
    // cannot change.
    if (firstEventLine_ == 0) {
      if (!HeaderComplete(number, "an event first")) return false;
      firstEventLine_ = number;
    }
    Recording::Event e;
    std::string_view frame = first;
    // "12+" is frame 12 after its input stage. A lone "+" keeps its sign and then fails as a
    // number.
    e.afterInput = frame.size() > 1 && frame.back() == '+';
    if (e.afterInput) frame.remove_suffix(1);
    // Frame 0 exists only with '+': input that comes before the first frame has begun is recorded
    // as after-input.
    if (!ParseInteger(frame, e.frame) || e.frame < (e.afterInput ? 0 : 1))
      return fail_(number, "expected the event's frame, a whole number of 1 or more, or 0 or more with '+' (after the "
                           "frame's input), found " + Shown(first));
    // An equal order is fine, as several events may share a frame. After "5+" (order 11), "5" (10)
    // is refused and "6" (12) is accepted.
    if (Order(e) < lastOrder_)
      return fail_(number, "expected a frame of " + LastFrameText() + " or later (frames never go back), found " +
                               Shown(first));
    const std::string_view kind = f.Next();
    if (kind == "screen") {
      e.kind = Recording::EventKind::Screen;
      if (!Screen(number, f, e.screen)) return false;
      if (!LineEnds(number, f, "the safe area")) return false;
    } else if (kind == "key") {
      e.kind = Recording::EventKind::Key;
      const std::string_view name = f.Next();
      if (name.empty()) return fail_(number, "expected the key's name after 'key', found the end of the line");
      if (!Unescape(name, e.key) || e.key.empty())
        return fail_(number, "expected the key's name with '\\\\' or '\\xHH' after each backslash, found " + Shown(name));
      if (!LineEnds(number, f, "the key's name")) return false;
    } else {
      e.kind = Recording::EventKind::Pointer;
      if (kind == "down") {
        e.pointer.phase = PointerPhase::Down;
      } else if (kind == "move") {
        e.pointer.phase = PointerPhase::Move;
      } else if (kind == "up") {
        e.pointer.phase = PointerPhase::Up;
      } else if (kind == "cancel") {
        e.pointer.phase = PointerPhase::Cancel;
      } else {
        return fail_(number, "expected the event's kind (down, move, up, cancel, key or screen), found " + Found(kind));
      }
      const std::string_view id = f.Next();
      if (!ParseInteger(id, e.pointer.pointerId) || e.pointer.pointerId < Input::kMousePointer)
        return fail_(number, "expected the pointer, -1 for the mouse or 0 and up for fingers, found " + Found(id));
      // Only the position is stored; Input::Push works out the delta again from the pointer's
      // previous position.
      const std::string_view x = f.Next();
      if (!ParseReal(x, e.pointer.position.x, true))
        return fail_(number, "expected the pointer's x, a finite number of pixels, found " + Found(x));
      const std::string_view y = f.Next();
      if (!ParseReal(y, e.pointer.position.y, true))
        return fail_(number, "expected the pointer's y, a finite number of pixels, found " + Found(y));
      if (!LineEnds(number, f, "the position")) return false;
    }
    lastFrame_ = e.frame;
    lastOrder_ = Order(e);
    recording_.events.push_back(e);
    return true;
  }

  // Events in the order of their pushes: a frame's own before its after-input ones.
  static std::int64_t Order(const Recording::Event& e) { return std::int64_t{e.frame} * 2 + (e.afterInput ? 1 : 0); }
  // Turns the order number back into text: 11 gives 11 / 2 = 5 with an odd remainder, so "5+".
  std::string LastFrameText() const {
    return std::to_string(lastOrder_ / 2) + (lastOrder_ % 2 ? "+" : "");
  }

  bool End(int number, Fields& f) {
    if (!HeaderComplete(number, "'end' first")) return false;
    Recording::End end;
    // 0 is allowed, for a run that ended before its first frame.
    if (!Frame(number, f.Next(), 0, "the frames the run ran", end.frame)) return false;
    // An end in the last event's own frame is valid: events up to frame 40 allow "end 40" but not
    // "end 39".
    if (end.frame < lastFrame_)
      return fail_(number, "expected the run to end at the last event's frame " + std::to_string(lastFrame_) +
                               " or later, found " + std::to_string(end.frame));
    if (!Unescape(f.Rest(), end.finalState))
      return fail_(number, "expected the final state with '\\\\' or '\\xHH' after each backslash");
    recording_.end = std::move(end);
    // From here on Line refuses everything but blank lines and comments.
    end_ = true;
    endLine_ = number;
    return true;
  }

  Failure fail_;
  Recording recording_;
  // Line numbers start at 1, so 0 can stand for "not seen yet".
  int seedLine_ = 0, contentLine_ = 0, screenLine_ = 0, stepLine_ = 0;
  int firstEventLine_ = 0;
  int lastFrame_ = 0;
  // Starts below the smallest valid order, 1 for "0+", so the first event is never refused for its
  // order.
  std::int64_t lastOrder_ = 0;
  bool end_ = false;
  int endLine_ = 0;
};

}  // namespace

// Clears `error` first, so that after a success no older message is left in it. `source` is used
// in messages only.
std::optional<InputRecording> ParseInputRecording(std::string_view text, std::string_view source, std::string& error) {
  error.clear();
  return Parser(source, error).Run(text);
}

// The reader insists on the format line being first; the lines after it may come in any order.
std::string InputRecordingHeaderText(const InputRecording::Header& h) {
  std::string out = std::string(InputRecording::kFormatName) + " " + std::to_string(InputRecording::kFormatVersion) + "\n";
  out += "seed " + std::to_string(h.seed) + "\n";
  out += "content " + h.contentDigest;
  // Unlike a preference key, the folder keeps its inner blanks as they are, since it is read as
  // the rest of the line.
  if (!h.contentPath.empty()) out += " " + Escape(h.contentPath, false);
  out += "\n";
  out += "screen " + ScreenFields(h.screen) + "\n";
  out += "step " + Number(h.frameStep) + "\n";
  for (const InputRecording::Preference& p : h.preferences) {
    out += "pref " + Escape(p.key, true);
    if (const auto* i = std::get_if<std::int32_t>(&p.value)) {
      out += " int " + Number(*i);
    } else if (const auto* f = std::get_if<float>(&p.value)) {
      out += " float " + Number(*f);
    } else {
      const std::string& text = std::get<std::string>(p.value);
      out += " text";
      if (!text.empty()) out += " " + Escape(text, false);
    }
    out += "\n";
  }
  return out;
}

// Gives lines such as "7 down 0 100 250.5" (frame, phase, pointer, x, y) or "12+ key Escape". The
// key's blanks are escaped because it is read back as a single token.
std::string InputRecordingEventLine(const InputRecording::Event& e) {
  std::string out = Number(e.frame) + (e.afterInput ? "+ " : " ");
  if (e.kind == InputRecording::EventKind::Screen) {
    out += "screen " + ScreenFields(e.screen);
  } else if (e.kind == InputRecording::EventKind::Key) {
    out += "key " + Escape(e.key, true);
  } else {
    out += std::string(PhaseName(e.pointer.phase)) + " " + Number(e.pointer.pointerId) + " " +
           Number(e.pointer.position.x) + " " + Number(e.pointer.position.y);
  }
  return out + "\n";
}

std::string InputRecordingEndLine(const InputRecording::End& end) {
  std::string out = "end " + Number(end.frame);
  // The separating blank is written only with a state; blanks at the state's own ends are escaped,
  // so the reader's trimming does not remove them.
  if (!end.finalState.empty()) out += " " + Escape(end.finalState, false);
  return out + "\n";
}

// Writes the events in the order they are stored, without sorting; ParseInputRecording refuses the
// text if one goes back in time.
std::string InputRecordingText(const InputRecording& recording) {
  std::string out = InputRecordingHeaderText(recording.header);
  for (const InputRecording::Event& e : recording.events) out += InputRecordingEventLine(e);
  if (recording.end) out += InputRecordingEndLine(*recording.end);
  return out;
}

}  // namespace engine

#include "engine/content/json_document.hpp"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/content/json_pointer.hpp"

namespace engine {
namespace {
using json = nlohmann::json;

// Follows the path of the value being parsed, so that a parse error can name its JSON pointer. Runs
// only on text that already failed to parse: the happy path pays nothing for it.
class PointerTracker final : public nlohmann::json_sax<json> {
 public:
  std::string pointer() const {
    std::string out;
    for (const auto& f : frames_) {
      if (f.array) {
        if (f.inElement) out = json_pointer::Append(out, static_cast<std::size_t>(f.index - 1));
      } else if (f.haveKey) {
        out = json_pointer::Append(out, f.key);
      }
    }
    return out;
  }
  bool tooDeep() const { return tooDeep_; }

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t&) override { return Value(); }
  bool string(string_t&) override { return Value(); }
  bool binary(binary_t&) override { return Value(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool key(string_t& k) override {
    frames_.back().key = k;
    frames_.back().haveKey = true;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // The pointer names the innermost value being read: a container's member only while that member is
  // still open (an error between members points at the container).
  struct Frame {
    bool array = false;
    bool haveKey = false;  // objects: a key was read and its value is not complete
    int index = 0;         // arrays: elements begun so far
    bool inElement = false;
    std::string key;
  };
  bool Value() {
    if (frames_.empty()) return true;
    Frame& f = frames_.back();
    if (f.array) f.index++;
    f.haveKey = false;
    f.inElement = false;
    return true;
  }
  bool Open(bool array) {
    if (!frames_.empty() && frames_.back().array) {
      frames_.back().index++;
      frames_.back().inElement = true;
    }
    if (frames_.size() >= static_cast<std::size_t>(kMaxJsonDepth)) {
      tooDeep_ = true;
      return false;
    }
    frames_.push_back({array, false, 0, false, {}});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    if (!frames_.empty()) {
      frames_.back().haveKey = false;
      frames_.back().inElement = false;
    }
    return true;
  }
  std::vector<Frame> frames_;
  bool tooDeep_ = false;
};

// Builds the document as nlohmann's own DOM parser does, refusing containers nested deeper than
// kMaxJsonDepth. Not nlohmann's callback parser: after every object or array it closes, that one scans
// the whole enclosing container for discarded values, which makes a list of n objects cost n^2.
class DepthLimitedBuilder {
 public:
  using number_integer_t = json::number_integer_t;
  using number_unsigned_t = json::number_unsigned_t;
  using number_float_t = json::number_float_t;
  using string_t = json::string_t;
  using binary_t = json::binary_t;

  explicit DepthLimitedBuilder(json& out) : dom_(out, /*allow_exceptions=*/true) {}
  bool tooDeep() const { return tooDeep_; }

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(number_float_t v, const string_t& s) { return dom_.number_float(v, s); }
  bool string(string_t& v) { return dom_.string(v); }
  bool binary(binary_t& v) { return dom_.binary(v); }
  bool start_object(std::size_t n) { return Open() && dom_.start_object(n); }
  bool key(string_t& k) { return dom_.key(k); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return Open() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // Throws the parse error as json::parse does; a template, so that the error keeps its own type.
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
    return dom_.parse_error(position, token, e);
  }

 private:
  bool Open() {
    if (depth_ >= kMaxJsonDepth) {
      tooDeep_ = true;
      return false;  // stops the parse
    }
    ++depth_;
    return true;
  }
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

void LineAndColumn(std::string_view text, std::size_t byte, int& line, int& column) {
  line = 1;
  column = 1;
  // nlohmann reports the 1-based position of the last character read: point at that character, or
  // just past the text when the input ended early.
  std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}

// The parser's reason. The error's fields give its kind (`id`) and where the parser stopped (`byte`, for
// LineAndColumn); the reason itself has no field: it is the text of what() after the head the library
// builds from the id and the position, "[json.exception.parse_error.<id>] parse error at line L, column C: "
// (" at byte B" for positions without lines). Neither form of the position holds ": ".
std::string Reason(const json::parse_error& e) {
  const std::string_view what = e.what();
  const std::string head = "[json.exception.parse_error." + std::to_string(e.id) + "] parse error";
  if (what.starts_with(head)) {
    const std::size_t colon = what.find(": ", head.size());
    if (colon != std::string_view::npos) return std::string(what.substr(colon + 2));
  }
  return std::string(what);  // not the library's usual form: shown whole rather than cut wrongly
}
}  // namespace

std::optional<json> ParseJson(std::string_view text, std::string_view file, ContentDiagnostics& errors) {
  try {
    json doc;
    DepthLimitedBuilder builder(doc);
    if (json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, /*strict=*/true,
                        /*ignore_comments=*/false))
      return doc;
    if (builder.tooDeep()) {
      PointerTracker tracker;
      json::sax_parse(text.begin(), text.end(), &tracker);
      errors.Add(std::string(file), tracker.pointer(),
                 "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    } else {
      errors.Add(std::string(file), "", "malformed JSON");  // the builder throws its errors: not expected
    }
  } catch (const json::parse_error& e) {
    int line = 0, column = 0;
    LineAndColumn(text, e.byte, line, column);
    PointerTracker tracker;
    json::sax_parse(text.begin(), text.end(), &tracker);
    errors.Add(std::string(file), tracker.pointer(),
               "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                   Reason(e));
  }
  return std::nullopt;
}

bool ReadTextFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  text = std::move(ss).str();
  return true;
}

std::string DescribeJson(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

}  // namespace engine

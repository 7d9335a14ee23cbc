#include <gtest/gtest.h>

#include "engine/content/json_document.hpp"

namespace engine {
namespace {

TEST(JsonDocument, MalformedTextNamesLineColumnAndTheValueBeingRead) {
  struct Case {
    const char* text;
    const char* pointer;  // innermost value still open where parsing stopped
    int line, column;     // of the last character read: the end of the offending token
  } cases[] = {
      {"", "", 1, 1},                                   // nothing at all
      {"[1, 2,, 3]", "", 1, 7},                         // between elements: the array itself
      {"{\"a\": 1 \"b\": 2}", "", 1, 11},               // missing comma between members
      {"{\"a\": [1, {\"b\": tru}]}", "/a/1/b", 1, 20},  // inside a value of a nested object
      {"{\n  \"a\": {\n    \"x~/y\": [0,\n      ]\n}", "/a/x~0~1y", 4, 7},  // keys escaped; line counting
      {"{\"a\": 1}\n\n  x", "", 3, 3},                  // trailing garbage
  };
  for (const auto& c : cases) {
    ContentDiagnostics errors;
    EXPECT_FALSE(ParseJson(c.text, "f.json", errors)) << c.text;
    ASSERT_EQ(errors.size(), 1u) << c.text;
    const ContentError& e = errors.errors()[0];
    EXPECT_EQ(e.file, "f.json");
    EXPECT_EQ(e.pointer, c.pointer) << c.text;
    std::string at = "malformed JSON at line " + std::to_string(c.line) + ", column " + std::to_string(c.column) + ": ";
    EXPECT_EQ(e.message.rfind(at, 0), 0u) << c.text << " -> " << e.message;
  }
}

// The line and column are ours (from the byte the parser stopped at); the reason is the library's, whole,
// even where it holds ": " or words of a position itself.
TEST(JsonDocument, MalformedTextGivesThePositionThenTheParsersReasonWhole) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"{\"a\": 1 \"b\": 2}",
       "malformed JSON at line 1, column 11: syntax error while parsing object - unexpected string literal; "
       "expected '}'"},
      {"\"\\u12\"",  // the reason has a colon of its own
       "malformed JSON at line 1, column 6: syntax error while parsing value - invalid string: '\\u' must be "
       "followed by 4 hex digits; last read: '\"\\u12\"'"},
      {"[\"at line 9, column 9: \n\"]",  // text that reads like a position, inside the reason
       "malformed JSON at line 1, column 24: syntax error while parsing value - invalid string: control character "
       "U+000A (LF) must be escaped to \\u000A or \\n; last read: '\"at line 9, column 9: <U+000A>'"},
      {"{\n\"k\": nul }",
       "malformed JSON at line 2, column 9: syntax error while parsing value - invalid literal; last read: '\"k\": "
       "nul '"},
  };
  for (const auto& c : cases) {
    ContentDiagnostics errors;
    EXPECT_FALSE(ParseJson(c.text, "f.json", errors)) << c.text;
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors.errors()[0].message, c.message);
  }
}

TEST(JsonDocument, WellFormedTextParses) {
  ContentDiagnostics errors;
  auto doc = ParseJson(R"({"a": [1, 2.5, "x", null, true, {"b": []}]})", "f.json", errors);
  ASSERT_TRUE(doc);
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ((*doc)["a"][5]["b"].size(), 0u);
}

// The limit bounds the parse itself (arrays and objects alike), so it holds however the parser is built.
TEST(JsonDocument, NestingUpToTheLimitParsesAndOneLevelDeeperIsRefused) {
  auto nested = [](int depth, char open, const std::string& inner) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open == '[' ? "[" : "{\"k\": ";
    text += inner;
    for (int i = 0; i < depth; ++i) text += open == '[' ? "]" : "}";
    return text;
  };
  for (char open : {'[', '{'}) {
    ContentDiagnostics errors;
    EXPECT_TRUE(ParseJson(nested(kMaxJsonDepth, open, "1"), "f.json", errors)) << open;
    EXPECT_TRUE(errors.empty()) << open;
    EXPECT_FALSE(ParseJson(nested(kMaxJsonDepth + 1, open, "1"), "f.json", errors)) << open;
    ASSERT_EQ(errors.size(), 1u) << open;
    EXPECT_EQ(errors.errors()[0].message, "JSON nested deeper than 128 levels");
  }
}

}  // namespace
}  // namespace engine

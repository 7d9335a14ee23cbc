#pragma once
// Reading a content file's JSON. Malformed text gives one error naming the line, the column and the JSON
// pointer of the value being read when parsing stopped.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/content/content_error.hpp"

namespace engine {

// Nesting deeper than this is refused: no authored file needs it, and it bounds the work (and the
// stack) that hostile input can ask for.
inline constexpr int kMaxJsonDepth = 128;

// Parses `text`; on failure adds one error for `file` and returns nothing.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string_view file, ContentDiagnostics& errors);

// Reads a whole file; false (with `error` set) when it cannot be read.
bool ReadTextFile(const std::filesystem::path& path, std::string& text, std::string& error);

// "a string", "an integer", ... for "expected X, got Y" messages.
std::string DescribeJson(const nlohmann::json& value);

}  // namespace engine

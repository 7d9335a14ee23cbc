/*
 * Keeps content errors in the order they were added and formats each as one line.
 */
#include "engine/content/content_error.hpp"

namespace engine {

std::string ContentError::Line() const {
  std::string line = file;
  // Without this test, an error about a whole file would read "a.json: : message".
  if (!pointer.empty()) line += ": " + pointer;
  line += ": " + message;
  return line;
}

void ContentDiagnostics::Add(std::string file, std::string pointer, std::string message) {
  errors_.push_back({std::move(file), std::move(pointer), std::move(message)});
}

std::vector<std::string> ContentDiagnostics::Lines() const {
  std::vector<std::string> out;
  out.reserve(errors_.size());
  for (const auto& e : errors_) out.push_back(e.Line());
  return out;
}

}  // namespace engine

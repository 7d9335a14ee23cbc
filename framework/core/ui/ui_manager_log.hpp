#pragma once
// The UI manager's own lines, written by it and by its parts: "[UIManager]: " and the message, straight
// to the engine's log. Information lines only while the manager's _logEnabled is on; warnings and errors
// always.

#include <string>
#include <string_view>

namespace corvane {

class UIManagerLog {
 public:
  // `infoEnabled` is read at every line (a later switch takes effect) and must outlive this log.
  explicit UIManagerLog(const bool& infoEnabled) : infoEnabled_(infoEnabled) {}

  void Info(std::string_view message) const;
  void Warning(std::string_view message) const;
  void Error(std::string_view message) const;

  // "{real time since start} -> frame = {frame counter}", the tail of the creation lines.
  static std::string Stamp();

 private:
  const bool& infoEnabled_;
};

}  // namespace corvane

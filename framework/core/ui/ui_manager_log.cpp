/*
 * Puts the tag before the message and passes the line to the engine's log at the matching level.
 */
#include "framework/core/ui/ui_manager_log.hpp"

#include <cstdio>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

namespace corvane {

namespace {
constexpr std::string_view kTag = "[UIManager]: ";
}  // namespace

void UIManagerLog::Info(std::string_view message) const {
  if (infoEnabled_) engine::Log::Info(std::string(kTag) + std::string(message));
}
void UIManagerLog::Warning(std::string_view message) const {
  engine::Log::Warning(std::string(kTag) + std::string(message));
}
void UIManagerLog::Error(std::string_view message) const {
  engine::Log::Error(std::string(kTag) + std::string(message));
}

std::string UIManagerLog::Stamp() {
  // At 12.5 seconds and frame 750 this gives "12.500 -> frame = 750"; snprintf would cut a text
  // longer than 63 characters.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f -> frame = %d", engine::Time::realtimeSinceStartup(), engine::Time::frameCount());
  return buf;
}

}  // namespace corvane

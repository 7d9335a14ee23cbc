#include "framework/utilities/mb_with_log.hpp"

#include <cstdio>
#include <string>

#include "engine/core/scene_object.hpp"

namespace corvane {

std::string_view MBWithLog::ShortClassName() const { return GetType().ShortName(); }

std::string MBWithLog::GetPrefix() const { return "<b>[" + std::string(ShortClassName()) + "]:</b> "; }

void MBWithLog::Write(engine::LogLevel level, std::string_view message) const {
  try {
    const std::string text = GetPrefix() + std::string(message);
    engine::Log::Write(level, text, HasOwner() ? &gameObject() : nullptr);
    return;
  } catch (...) {
    // Whatever failed, and whatever it threw, the caller goes on: the line goes out once more,
    // without context.
  }
  try {
    engine::Log::Write(level, GetPrefix() + std::string(message));
  } catch (...) {
    // The log itself is what fails: the line is kept on the standard error stream, never thrown.
    const std::string_view name = ShortClassName();
    std::fprintf(stderr, "<b>[%.*s]:</b> %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
  }
}

}  // namespace corvane

#include "framework/utilities/mb_with_log.hpp"

#include <exception>

#include "engine/core/scene_object.hpp"

namespace corvane {

std::string_view MBWithLog::ShortClassName() const { return GetType().ShortName(); }

std::string MBWithLog::GetPrefix() const { return "<b>[" + std::string(ShortClassName()) + "]:</b> "; }

void MBWithLog::Write(engine::LogLevel level, std::string_view message) const {
  std::string text = GetPrefix();
  text += message;
  try {
    if (HasOwner()) {
      engine::Log::Write(level, text, &gameObject());
      return;
    }
  } catch (const std::exception&) {
    // A failing sink must not take the caller down: the line goes out once more, without context.
  }
  engine::Log::Write(level, text);
}

}  // namespace corvane

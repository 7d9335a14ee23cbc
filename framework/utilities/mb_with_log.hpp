#pragma once
// A behaviour whose log lines carry its short class name in bold markup and its scene object as context.

#include <string>
#include <string_view>

#include "engine/core/behaviour.hpp"
#include "engine/core/log.hpp"
#include "framework/utilities/message_text.hpp"

namespace corvane {

class MBWithLog : public engine::Behaviour {
  ENGINE_OBJECT(MBWithLog, engine::Behaviour)

 public:
  // "<b>[MGame]:</b> "
  std::string GetPrefix() const;

  template <class M>
  void Log(const M& message) const {
    Write(engine::LogLevel::Info, MessageText(message));
  }
  template <class M>
  void LogWarning(const M& message) const {
    Write(engine::LogLevel::Warning, MessageText(message));
  }
  template <class M>
  void LogError(const M& message) const {
    Write(engine::LogLevel::Error, MessageText(message));
  }

  // The run-time class name after its last "::" ("game::MGame" gives "MGame").
  std::string_view ShortClassName() const;

 private:
  // Never throws: without a reachable scene object, or when a write fails (whatever it throws), the line
  // goes out once more without context; when that fails too, it is kept on stderr.
  void Write(engine::LogLevel level, std::string_view message) const;
};

}  // namespace corvane

#pragma once
// A logging behaviour for systems: their lines are about an entity or a component, named in the prefix
// and attached as context.

#include <string>

#include "engine/core/scene_object.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace corvane {

class MBSystemWithLog : public MBWithLog {
  ENGINE_OBJECT(MBSystemWithLog, MBWithLog)

 public:
  using MBWithLog::GetPrefix;
  // "<b>[ESEnemy, Enemy (3)]:</b> "
  std::string GetPrefix(const engine::SceneObject& go) const;

  // `about` must be a live behaviour on a scene object (an entity or one of its components); one on no
  // object is a std::invalid_argument("about: ...").
  template <class M>
  void ELog(const M& message, const engine::Behaviour& about) const {
    EWrite(engine::LogLevel::Info, MessageText(message), about);
  }
  template <class M>
  void ELogWarning(const M& message, const engine::Behaviour& about) const {
    EWrite(engine::LogLevel::Warning, MessageText(message), about);
  }
  template <class M>
  void ELogError(const M& message, const engine::Behaviour& about) const {
    EWrite(engine::LogLevel::Error, MessageText(message), about);
  }

 private:
  void EWrite(engine::LogLevel level, const std::string& message, const engine::Behaviour& about) const;
};

}  // namespace corvane

#include "framework/utilities/mb_system_with_log.hpp"

#include <cassert>

namespace corvane {

std::string MBSystemWithLog::GetPrefix(const engine::SceneObject& go) const {
  return "<b>[" + std::string(ShortClassName()) + ", " + go.GetName() + "]:</b> ";
}

void MBSystemWithLog::EWrite(engine::LogLevel level, const std::string& message,
                             const engine::Behaviour& about) const {
  assert(about.HasOwner() && "ELog is about a behaviour on a scene object");
  const engine::SceneObject& go = about.gameObject();
  engine::Log::Write(level, GetPrefix(go) + message, &go);
}

}  // namespace corvane

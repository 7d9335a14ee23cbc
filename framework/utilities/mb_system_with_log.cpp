/*
 * Builds log lines about another behaviour, putting this system's class name and that behaviour's
 * object name in the prefix and passing the object as context.
 */
#include "framework/utilities/mb_system_with_log.hpp"

#include <cassert>
#include <stdexcept>
#include <string>

namespace corvane {

std::string MBSystemWithLog::GetPrefix(const engine::SceneObject& go) const {
  return "<b>[" + std::string(ShortClassName()) + ", " + go.GetName() + "]:</b> ";
}

void MBSystemWithLog::EWrite(engine::LogLevel level, const std::string& message,
                             const engine::Behaviour& about) const {
  // Checked before gameObject() is used. Builds with assertions stop here; with NDEBUG the caller
  // gets the exception instead.
  if (!about.HasOwner()) {
    assert(false && "ELog is about a behaviour on a scene object: add the component to its object first");
    throw std::invalid_argument("about: " + std::string(ShortClassName()) + " logs about a " +
                                std::string(about.GetType().Name()) + " that is on no scene object");
  }
  const engine::SceneObject& go = about.gameObject();
  engine::Log::Write(level, GetPrefix(go) + message, &go);
}

}  // namespace corvane

#include "framework/utilities/engine_session.hpp"

#include <memory>

#include "engine/core/engine.hpp"

namespace corvane {
namespace {
struct SessionToken {
  std::uint64_t id;
};
std::weak_ptr<SessionToken> g_token;
std::uint64_t g_lastId = 0;
}  // namespace

std::uint64_t CurrentEngineSession() {
  engine::Engine* current = engine::Engine::TryCurrent();
  if (!current) return 0;
  if (auto token = g_token.lock()) return token->id;
  // The engine owns its hooks and drops them only after every object is gone: a hook holding the token
  // ties the token's life to the engine's without any change to the engine.
  auto token = std::make_shared<SessionToken>(SessionToken{++g_lastId});
  current->AddHook(engine::FrameStage::EndOfFrame, engine::hook_order::kStageEnd, [token] {});
  g_token = token;
  return token->id;
}

}  // namespace corvane

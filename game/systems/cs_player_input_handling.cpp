/*
 * Relays the input manager's drag begin, drag and drag end to the matching streams of each
 * registered handler.
 */
#include "game/systems/cs_player_input_handling.hpp"

#include "framework/core/managers/managers.hpp"

namespace game {

engine::Task<> CSPlayerInputHandling::OnSystemEnable() {
  _input = engine::Ref<corvane::MInput>(co_await corvane::Managers::ResolveAsync<corvane::MInput>());
}

void CSPlayerInputHandling::OnComponentRegistered(CPlayerInputHandler& component) {
  corvane::MInput* input = _input.Get();
  if (!input) return;  // its lookup timed out, with its own error line
  engine::Ref<CPlayerInputHandler> handler(&component);
  // Builds one callback per stream from a pointer to member. The inner lambda copies both the Ref
  // and that pointer, because it outlives this call, and it drops the position if the handler is
  // gone.
  auto forward = [handler](engine::CommandStream<engine::Vec2> CPlayerInputHandler::*stream) {
    return [handler, stream](const engine::Vec2& position) {
      if (CPlayerInputHandler* live = handler.Get()) (live->*stream).Execute(position);
    };
  };
  component.LifetimeDisposables.Add(input->OnDragBegin.Subscribe(forward(&CPlayerInputHandler::OnBeginDrag)));
  component.LifetimeDisposables.Add(input->OnDrag.Subscribe(forward(&CPlayerInputHandler::OnDrag)));
  component.LifetimeDisposables.Add(input->OnDragEnd.Subscribe(forward(&CPlayerInputHandler::OnEndDrag)));
}

}  // namespace game

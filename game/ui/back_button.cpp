#include "game/ui/back_button.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/run_state.hpp"
#include "engine/platform/key_presses.hpp"

namespace game {
namespace {

struct Entry {
  std::uint64_t id;
  BackButton::Handler handler;
};

// The listeners of the engine run (engine::RunState): a run starts with none.
struct State {
  std::vector<Entry> handlers;
  engine::KeyPresses::ListenerId keys = 0;
};

// Names a subscription, not a run: unique across runs, so that one disposed late never ends another's.
std::uint64_t NextId() {
  static std::uint64_t last = 0;
  return ++last;
}

void Unsubscribe(std::uint64_t id) {
  State* found = engine::RunState<State>::Find();
  if (!found) return;
  State& s = *found;
  std::erase_if(s.handlers, [id](const Entry& e) { return e.id == id; });
  if (s.handlers.empty() && s.keys != 0) {
    engine::KeyPresses::Unsubscribe(s.keys);
    s.keys = 0;
  }
}

}  // namespace

bool BackButton::IsBackKey(std::string_view key) {
  return key == "Escape" || key == "AC Back";
}

engine::Disposable BackButton::Subscribe(Handler handler) {
  if (!handler) return {};
  State& s = engine::RunState<State>::Get();
  const std::uint64_t id = NextId();
  s.handlers.push_back({id, std::move(handler)});
  if (s.keys == 0) {
    s.keys = engine::KeyPresses::Subscribe([](std::string_view key) {
      if (IsBackKey(key)) Press();
    });
  }
  return engine::Disposable::FromAction([id] { Unsubscribe(id); });
}

bool BackButton::Press() {
  // A copy: a handler may close a screen, which ends its own and others' subscriptions.
  State* s = engine::RunState<State>::Find();
  if (!s) return false;
  const std::vector<Entry> handlers = s->handlers;
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    const std::vector<Entry>& live = engine::RunState<State>::Read().handlers;
    const bool subscribed =
        std::any_of(live.begin(), live.end(), [&](const Entry& e) { return e.id == it->id; });
    if (subscribed && it->handler()) return true;
  }
  return false;
}

std::size_t BackButton::subscriberCount() {
  return engine::RunState<State>::Read().handlers.size();
}

}  // namespace game

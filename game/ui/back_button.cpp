#include "game/ui/back_button.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/platform/key_presses.hpp"

namespace game {
namespace {

struct Entry {
  std::uint64_t id;
  BackButton::Handler handler;
};

struct State {
  std::vector<Entry> handlers;
  std::uint64_t nextId = 1;
  engine::KeyPresses::ListenerId keys = 0;
};

State& Shared() {
  static State state;
  return state;
}

void Unsubscribe(std::uint64_t id) {
  State& s = Shared();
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
  State& s = Shared();
  const std::uint64_t id = s.nextId++;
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
  const std::vector<Entry> handlers = Shared().handlers;
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) {
    const std::vector<Entry>& live = Shared().handlers;
    const bool subscribed =
        std::any_of(live.begin(), live.end(), [&](const Entry& e) { return e.id == it->id; });
    if (subscribed && it->handler()) return true;
  }
  return false;
}

std::size_t BackButton::subscriberCount() {
  return Shared().handlers.size();
}

}  // namespace game

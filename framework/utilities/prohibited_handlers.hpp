#pragma once
// Framework classes own the engine's lifecycle handlers; their subclasses override the framework's hooks
// instead. DeclaredAmong lists which of the given handlers a class declares itself (inherited ones do not
// count), from its type key, which learns that at compile time.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/type_key.hpp"

namespace corvane {

inline std::vector<engine::Handler> DeclaredAmong(const engine::TypeKey& type,
                                                  std::span<const engine::Handler> prohibited) {
  std::vector<engine::Handler> out;
  const std::uint32_t declared = type.DeclaredHandlers();
  for (engine::Handler h : prohibited)
    if (engine::HasHandler(declared, h)) out.push_back(h);
  return out;
}

// The eight callbacks that components and systems leave alone.
inline constexpr std::array<engine::Handler, 8> kEntityProhibitedHandlers = {
    engine::Handler::OnStart,   engine::Handler::OnCreate,  engine::Handler::OnEnable,
    engine::Handler::OnDisable, engine::Handler::OnDestroy, engine::Handler::OnUpdate,
    engine::Handler::OnLateUpdate, engine::Handler::OnFixedUpdate};

// The five a manager leaves alone: its set-up and tear-down go into its initialisation and disable hooks.
inline constexpr std::array<engine::Handler, 5> kManagerProhibitedHandlers = {
    engine::Handler::OnCreate, engine::Handler::OnStart, engine::Handler::OnEnable, engine::Handler::OnDisable,
    engine::Handler::OnDestroy};

}  // namespace corvane

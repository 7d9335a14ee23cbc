#pragma once
// A bot that plays through the same pointer events a player makes (engine::Input, like the window's
// mouse and touches): it taps whichever of the game's buttons is showing — play in the main window,
// continue in the round-end window — after a human-like pause, and counts what it did.

#include <string>

#include "engine/core/engine.hpp"

namespace engine {
class Behaviour;
}

namespace game {

class Autoplay {
 public:
  // Seconds a button must be showing before the bot taps it (a player reads the screen first).
  static constexpr double REACTION_TIME = 0.8;

  explicit Autoplay(engine::Engine& engine);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  int taps() const { return taps_; }
  int roundsStarted() const { return roundsStarted_; }
  std::string Summary() const;

 private:
  void Tick();
  void Tap(engine::Behaviour& button);

  engine::Engine& engine_;
  engine::Engine::HookId hook_ = 0;
  const engine::Behaviour* seen_ = nullptr;
  double seenSince_ = 0.0;
  int taps_ = 0;
  int roundsStarted_ = 0;
};

}  // namespace game

#pragma once
// Where a window or panel stands in its show/hide contract, and which show or hide it is in. Each show
// or hide that begins opens a new generation. A step that resumes after awaiting an animation compares
// the generation it began with: when another show or hide has begun meanwhile, that one has taken the
// entity over and the waiting step does not end it.

#include <cstdint>

namespace corvane {

class UIShowState {
 public:
  enum class Phase { Hidden, Showing, Shown, Hiding };

  Phase phase() const { return phase_; }
  std::uint64_t generation() const { return generation_; }
  // Showing or shown.
  bool onScreen() const { return phase_ == Phase::Showing || phase_ == Phase::Shown; }
  bool IsCurrent(std::uint64_t generation) const { return generation == generation_; }

  // Enter Showing or Hiding under a new generation, which they return.
  std::uint64_t BeginShow() { return Begin(Phase::Showing); }
  std::uint64_t BeginHide() { return Begin(Phase::Hiding); }
  // Settle the show or hide begun as `generation` in Shown or Hidden; false, changing nothing, once
  // another one has begun.
  bool EndShow(std::uint64_t generation) { return Settle(generation, Phase::Shown); }
  bool EndHide(std::uint64_t generation) { return Settle(generation, Phase::Hidden); }

 private:
  std::uint64_t Begin(Phase transition) {
    phase_ = transition;
    return ++generation_;
  }
  bool Settle(std::uint64_t generation, Phase settled) {
    if (!IsCurrent(generation)) return false;
    phase_ = settled;
    return true;
  }

  Phase phase_ = Phase::Hidden;
  std::uint64_t generation_ = 0;
};

}  // namespace corvane

#pragma once
// Who would learn of a guard's death at a given moment: the living guards whose eyes would take it in
// (they turn and fire three shots at the hero) and those that would hear it (they run to the spot).
// Judged with the guards' own senses (their cone, range, heights and hearing radius, a wall between
// eye and victim) from the poses the guards may have by then, as a player judges a shot before
// taking it.

#include <cstddef>
#include <string>
#include <vector>

#include "game/autoplay/guard_view.hpp"

namespace game {

// How sure a judgement is: the poses the guards most likely have (a player's best guess), or every pose
// they may have (a walker that stops and turns, a wait that ends early).
enum class Caution { Likely, Cautious };

struct Exposure {
  // Indices into the guard list the exposure was judged on.
  std::vector<std::size_t> seenBy;
  std::vector<std::size_t> heardBy;

  bool seen() const { return !seenBy.empty(); }
  bool silent() const { return seenBy.empty() && heardBy.empty(); }
  // Worse first: being seen costs the round, being heard only moves guards.
  int Badness() const { return static_cast<int>(seenBy.size()) * 100 + static_cast<int>(heardBy.size()); }
  // "seen by A, heard by B and C", "unseen, unheard".
  std::string Describe(const std::vector<GuardView>& guards) const;
};

// The exposure of `guards[victim]` dying `seconds` from now.
Exposure ExposureOf(const std::vector<GuardView>& guards, std::size_t victim, float seconds, Caution caution);

}  // namespace game

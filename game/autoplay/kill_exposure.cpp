/*
 * Judges a kill by testing the watchers' possible poses against the victim's with the guards' own
 * senses. ExposureOf records the guards that notice as indices, and Describe turns these back into
 * names, so it must be given the same list.
 */
#include "game/autoplay/kill_exposure.hpp"

#include <algorithm>

#include "game/components/c_enemy.hpp"
#include "game/systems/es_enemy.hpp"

namespace game {

namespace {

// PosesIn appends, so the buffer is cleared first; ExposureOf reuses one for all watchers.
void Poses(const GuardView& guard, float seconds, Caution caution, std::vector<GuardPose>& out) {
  out.clear();
  if (caution == Caution::Cautious)
    guard.PosesIn(seconds, out);
  else
    out.push_back(guard.LikelyPoseIn(seconds));
}

std::string Names(const std::vector<GuardView>& guards, const std::vector<std::size_t>& which) {
  std::string out;
  for (std::size_t i = 0; i < which.size(); ++i) {
    // Three names come out as "A, B and C": only the last one gets " and ".
    if (i > 0) out += i + 1 == which.size() ? " and " : ", ";
    out += guards[which[i]].name();
  }
  return out;
}

}  // namespace

std::string Exposure::Describe(const std::vector<GuardView>& guards) const {
  if (silent()) return "unseen, unheard";
  std::string out;
  if (seen()) out += "seen by " + Names(guards, seenBy);
  if (!heardBy.empty()) out += std::string(out.empty() ? "" : ", ") + "heard by " + Names(guards, heardBy);
  return out;
}

// The victim index must be valid, as it is not checked. If the victim's handle is empty, the
// exposure stays empty.
Exposure ExposureOf(const std::vector<GuardView>& guards, std::size_t victim, float seconds, Caution caution) {
  Exposure exposure;
  const GuardView& dying = guards[victim];
  const CEnemy* victimEnemy = dying.enemy();
  if (!victimEnemy) return exposure;
  std::vector<GuardPose> victimPoses, watcherPoses;
  Poses(dying, seconds, caution, victimPoses);
  for (std::size_t w = 0; w < guards.size(); ++w) {
    const GuardView& watcher = guards[w];
    const CEnemy* enemy = watcher.enemy();
    // The dead hear and see nothing that matters: their alarm requests are ignored.
    if (w == victim || !watcher.alive() || !enemy) continue;
    // Fetched once per watcher; only the pose fields change in the loop.
    ESEnemy::Senses senses = ESEnemy::SensesOf(*enemy);
    Poses(watcher, seconds, caution, watcherPoses);
    bool sees = false, hears = false;
    for (const GuardPose& pose : watcherPoses) {
      senses.root = pose.root;
      senses.eye = pose.eye;
      senses.facing = pose.facing;
      for (const GuardPose& at : victimPoses) {
        // One matching pair of poses is enough, and sight and hearing may come from different
        // pairs.
        sees = sees || ESEnemy::Sees(senses, victimEnemy->gameObject(), at.root);
        hears = hears || ESEnemy::Hears(senses, at.root);
      }
      if (sees && hears) break;
    }
    if (sees) exposure.seenBy.push_back(w);
    if (hears) exposure.heardBy.push_back(w);
  }
  return exposure;
}

}  // namespace game

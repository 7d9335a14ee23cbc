#include "game/autoplay/round_planner.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <deque>
#include <optional>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_player_control.hpp"
#include "game/configs/core_config.hpp"
#include "game/level/level_data.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "game/systems/es_enemy.hpp"

namespace game {

using engine::Vec3;

namespace {

// Below the head: an aim at the chest does not slip over the guard's shoulders onto what is behind.
constexpr float CHEST_BELOW_HEAD = 0.5f;

const CEnemy* GuardOf(const engine::RaycastHit& hit) {
  const engine::Collider* c = hit.collider.Get();
  return c ? c->gameObject().GetComponentInParent<CEnemy>(true) : nullptr;
}

// How a grab would be judged: fit for the intent at all, and how good (lower is better).
struct Verdict {
  bool fits = false;
  int cost = 0;
  Exposure exposure;
};

// How many living guards `listener` would watch once it has run to where `victim` dies and stands
// there facing the way it ran (a sentry stays there for good).
int WatchedAfterRunning(const std::vector<GuardView>& guards, std::size_t victim, std::size_t listener) {
  const GuardView& l = guards[listener];
  const CEnemy* enemy = l.enemy();
  if (!enemy) return 0;
  ESEnemy::Senses senses = ESEnemy::SensesOf(*enemy);
  Vec3 ran = guards[victim].pose().root - l.pose().root;
  ran.y = 0.f;
  if (glm::length(ran) < 1e-3f) return 0;
  senses.facing = ran / glm::length(ran);
  senses.root = guards[victim].pose().root;
  senses.eye = senses.root + Vec3(0.f, l.pose().eye.y - l.pose().root.y, 0.f);
  int n = 0;
  for (std::size_t i = 0; i < guards.size(); ++i) {
    const CEnemy* other = guards[i].enemy();
    if (i == victim || i == listener || !guards[i].alive() || !other) continue;
    n += ESEnemy::Sees(senses, other->gameObject(), guards[i].pose().root);
  }
  return n;
}

Verdict Judge(const std::vector<GuardView>& guards, std::size_t victim, float seconds, Caution caution, Intent intent) {
  Verdict v;
  v.exposure = ExposureOf(guards, victim, seconds, caution);
  if (intent == Intent::Blunder) {
    v.fits = v.exposure.seen();
    return v;
  }
  v.fits = !v.exposure.seen();
  // Each guard that comes running may end up watching another: the fewer the better, and none that
  // would stand watching a comrade where it stops.
  for (std::size_t listener : v.exposure.heardBy) v.cost += 10 + 100 * WatchedAfterRunning(guards, victim, listener);
  return v;
}

// How many other living guards `watcher` sees now: a guard that watches others is best taken first.
int Watches(const std::vector<GuardView>& guards, std::size_t watcher) {
  int n = 0;
  for (std::size_t i = 0; i < guards.size(); ++i) {
    if (i == watcher || !guards[i].alive()) continue;
    const Exposure e = ExposureOf(guards, i, 0.f, Caution::Likely);
    n += std::find(e.seenBy.begin(), e.seenBy.end(), watcher) != e.seenBy.end();
  }
  return n;
}

}  // namespace

RoundPlanner::RoundPlanner(const MCamera& camera, const CoreConfig& core)
    : reach_(camera, core), ropeSpeed_(core.ropeShootSpeed > 0.f ? core.ropeShootSpeed : 1.f) {}

std::vector<RoundPlanner::Shot> RoundPlanner::ShotsFrom(const Vec3& from, const std::vector<GuardView>& guards) const {
  std::vector<Shot> shots;
  for (std::size_t i = 0; i < guards.size(); ++i) {
    const GuardView& g = guards[i];
    const CEnemy* enemy = g.enemy();
    if (!g.alive() || !enemy) continue;
    for (const Vec3& point : {g.aimPoint() - Vec3(0.f, CHEST_BELOW_HEAD, 0.f), g.aimPoint()}) {
      const AimReach::Line line = reach_.LineFor(from, point);
      if (!line.turnable) continue;
      if (GuardOf(reach_.FirstHit(line)) != enemy) continue;
      shots.push_back({i, point, line.distance});
      break;
    }
  }
  return shots;
}

std::vector<std::size_t> RoundPlanner::JumpsFrom(const Vec3& from, const VuvovuVavPlacement* standingOn) const {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < perches_.size(); ++i) {
    const VuvovuVavPlacement* p = perches_[i].Get();
    if (!p || p == standingOn) continue;
    const AimReach::Line line = reach_.LineFor(from, p->transform().position());
    if (!line.turnable) continue;
    const engine::RaycastHit hit = reach_.FirstHit(line);
    if (hit.collider && &hit.collider->gameObject() == &p->gameObject()) out.push_back(i);
  }
  return out;
}

void RoundPlanner::LearnPerches(LevelData& level) {
  if (learnt_.Get() == &level && !perches_.empty()) return;
  learnt_ = engine::Ref<LevelData>(&level);
  perches_.clear();
  jumps_.clear();
  for (VuvovuVavPlacement* p : level.gameObject().GetComponentsInChildren<VuvovuVavPlacement>())
    perches_.emplace_back(p);
  for (const auto& p : perches_) jumps_.push_back(JumpsFrom(p->GetDefaultVuvovuvavPosition(), p.Get()));
}

BotMove RoundPlanner::Next(LevelData& level, const CPlayerControl& control, Intent intent, double waited) {
  BotMove move;
  std::vector<GuardView> guards;
  for (CEnemy* e : level.gameObject().GetComponentsInChildren<CEnemy>()) guards.emplace_back(*e);
  bool anyAlive = false;
  for (const GuardView& g : guards) {
    anyAlive = anyAlive || g.alive();
    // A guard that has just heard or seen a death is not calm yet: what it watches is not settled.
    if (g.alive() && g.alerted()) {
      move.reason = g.name() + " is alerted";
      return move;
    }
  }
  if (!anyAlive) {
    move.reason = "no guard left";
    return move;
  }
  LearnPerches(level);
  const Vec3 hero = control.transform().position();
  const VuvovuVavPlacement* standing = control.CurrentPlacement.Get();

  // From here, judged on every pose the guards may take while the rope flies.
  const Caution caution = waited >= RELAX_AFTER ? Caution::Likely : Caution::Cautious;
  std::optional<std::pair<Shot, Verdict>> best;
  int bestWatches = -1;
  bool worthWaiting = false;
  for (const Shot& s : ShotsFrom(hero, guards)) {
    const float seconds = AIM_SECONDS + s.distance / ropeSpeed_;
    const Verdict v = Judge(guards, s.guard, seconds, caution, intent);
    if (!v.fits) {
      // Safe on the guards' likely poses only: a clear moment may come.
      worthWaiting = worthWaiting || (caution == Caution::Cautious && Judge(guards, s.guard, seconds, Caution::Likely, intent).fits);
      continue;
    }
    const int watches = Watches(guards, s.guard);
    if (!best || v.cost < best->second.cost || (v.cost == best->second.cost && watches > bestWatches)) {
      best.emplace(s, v);
      bestWatches = watches;
    }
  }
  if (best) {
    const GuardView& g = guards[best->first.guard];
    move.kind = BotMove::Kind::Grab;
    move.guard = engine::Ref<CEnemy>(g.enemy());
    move.aimPoint = best->first.aimPoint;
    move.reason = "grab " + g.name() + ": " + best->second.exposure.Describe(guards);
    return move;
  }
  if (worthWaiting) {
    move.reason = "waiting for a clear moment";
    return move;
  }

  // Elsewhere: the nearest perch with a grab that fits, judged on the guards' likely poses by then.
  struct Node {
    std::size_t perch;
    std::size_t firstHop;
    int depth;
  };
  std::vector<bool> seen(perches_.size(), false);
  std::deque<Node> open;
  for (std::size_t j : JumpsFrom(hero, standing)) {
    seen[j] = true;
    open.push_back({j, j, 1});
  }
  for (std::size_t i = 0; i < perches_.size(); ++i)
    if (perches_[i].Get() == standing) seen[i] = true;
  std::optional<Node> target;
  int targetCost = 0;
  std::string targetWhy;
  while (!open.empty()) {
    const Node n = open.front();
    open.pop_front();
    if (target && n.depth > target->depth) break;
    const VuvovuVavPlacement* p = perches_[n.perch].Get();
    if (!p) continue;
    for (const Shot& s : ShotsFrom(p->GetDefaultVuvovuvavPosition(), guards)) {
      const float seconds = static_cast<float>(n.depth) * JUMP_SECONDS + AIM_SECONDS + s.distance / ropeSpeed_;
      const Verdict v = Judge(guards, s.guard, seconds, Caution::Likely, intent);
      if (v.fits && (!target || v.cost < targetCost)) {
        target = n;
        targetCost = v.cost;
        targetWhy = "for " + guards[s.guard].name() + " (" + v.exposure.Describe(guards) + ")";
      }
    }
    if (n.depth >= MAX_JUMPS) continue;
    for (std::size_t j : jumps_[n.perch]) {
      if (seen[j]) continue;
      seen[j] = true;
      open.push_back({j, n.firstHop, n.depth + 1});
    }
  }
  if (!target) {
    // A level where no death would be seen cannot be lost on purpose: it is played for the win.
    if (intent == Intent::Blunder) return Next(level, control, Intent::Stealth, waited);
    move.reason = "no safe grab anywhere yet";
    return move;
  }
  const VuvovuVavPlacement* hop = perches_[target->firstHop].Get();
  move.kind = BotMove::Kind::Jump;
  move.perch = perches_[target->firstHop];
  move.aimPoint = hop->transform().position();
  move.reason = "jump to " + hop->gameObject().GetName() + " toward " + perches_[target->perch]->gameObject().GetName() +
                " " + targetWhy;
  return move;
}

}  // namespace game

// Every perch must be reachable by rope from the hero's start: a chain of shots, each no longer than the
// rope and each aimed at a perch in plain sight of the one the hero stands on. A perch nothing reaches
// is scenery the player is invited to aim at and never can.
#include <glm/geometric.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/layers.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "game/level/level_check.hpp"
#include "game/level/vuvovu_vav_placement.hpp"

namespace game {

namespace {

// The rope leaves from about the hero's chest, above where he stands or hangs.
constexpr float kChestAboveStand = 0.6f;

// Walls and perches stop a shot's line; guards and the hero (thin, moving figures) do not.
constexpr std::uint32_t kShotBlockers =
    engine::LayerMask::Bit(engine::layers::kDefault) | engine::LayerMask::Bit(engine::layers::kPlacement);

bool InSight(const engine::Vec3& from, const VuvovuVavPlacement& to) {
  const engine::Vec3 d = to.transform().position() - from;
  const float length = glm::length(d);
  if (length <= 0.f) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(from, d / length, hit, length + 1.f, kShotBlockers, engine::QueryTriggerInteraction::Ignore))
    return false;
  return hit.collider.Get() && &hit.collider->gameObject() == &to.gameObject();
}

}  // namespace

void LevelCheck::CheckReach(engine::SceneObject& level, const engine::SceneObject* start, float ropeLength,
                            std::vector<std::string>& problems) {
  const std::vector<VuvovuVavPlacement*> perches = level.GetComponentsInChildren<VuvovuVavPlacement>();
  std::set<const VuvovuVavPlacement*> reached;
  std::vector<const VuvovuVavPlacement*> open;
  if (const VuvovuVavPlacement* first = start ? start->GetComponent<VuvovuVavPlacement>() : nullptr) {
    reached.insert(first);
    open.push_back(first);
  }
  while (!open.empty()) {
    const VuvovuVavPlacement* from = open.back();
    open.pop_back();
    const engine::Vec3 chest = from->GetDefaultVuvovuvavPosition() + engine::Vec3(0.f, kChestAboveStand, 0.f);
    for (const VuvovuVavPlacement* to : perches) {
      if (reached.count(to)) continue;
      if (glm::length(to->GetDefaultVuvovuvavPosition() - from->GetDefaultVuvovuvavPosition()) > ropeLength) continue;
      if (!InSight(chest, *to)) continue;
      reached.insert(to);
      open.push_back(to);
    }
  }
  std::ostringstream rope;
  rope << ropeLength;
  for (const VuvovuVavPlacement* p : perches)
    if (!reached.count(p))
      Add(problems, p->gameObject(),
          "no rope shot reaches the perch from the start or a perch reached from it (shots of at most " + rope.str() +
              " m, in plain sight)");
}

}  // namespace game

// Every perch must be reachable by rope from the hero's start: a chain of shots, each no longer than the
// rope and each aimed at a perch in plain sight of the one the hero stands on. A perch nothing reaches
// is scenery the player is invited to aim at and never can.
//
// Sight is tested against the level's own solid boxes, not through the physics world: while a level is
// being loaded the previous one is still there until the end of the frame, with colliders in the very
// same places, and a ray would stop on those.
#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/layers.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "game/level/level_check.hpp"
#include "game/level/vuvovu_vav_placement.hpp"

namespace game {

namespace {

// The rope leaves from about the hero's chest, above where he stands or hangs.
constexpr float kChestAboveStand = 0.6f;

// Walls and perches stop a shot's line; guards and the hero (thin, moving figures) do not.
bool BlocksShots(const engine::SceneObject& o) {
  return o.layer() == engine::layers::kDefault || o.layer() == engine::layers::kPlacement;
}

// Where a segment from `from` to `to` first enters the box, as a fraction of the segment (> 1: never).
float EntersBox(const engine::BoxCollider& box, const engine::Vec3& from, const engine::Vec3& to) {
  const engine::Mat4 toLocal = box.transform().worldToLocalMatrix();
  const engine::Vec3 a = engine::Vec3(toLocal * engine::Vec4(from, 1.f)) - box.center();
  const engine::Vec3 b = engine::Vec3(toLocal * engine::Vec4(to, 1.f)) - box.center();
  const engine::Vec3 half = box.size() * 0.5f, d = b - a;
  float enter = 0.f, leave = 1.f;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-7f) {
      if (a[i] < -half[i] || a[i] > half[i]) return 2.f;
      continue;
    }
    float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return 2.f;
  }
  return enter;
}

// The first box the line from `from` to the perch meets is the perch's own (a line that starts inside a
// box ignores it, as a cast does).
bool InSight(const std::vector<engine::BoxCollider*>& boxes, const engine::Vec3& from, const VuvovuVavPlacement& to) {
  const engine::Vec3 target = to.transform().position();
  float nearest = std::numeric_limits<float>::max();
  const engine::BoxCollider* first = nullptr;
  for (const engine::BoxCollider* box : boxes) {
    const float t = EntersBox(*box, from, target);
    if (t > 1.f || t <= 0.f) continue;
    if (t < nearest) {
      nearest = t;
      first = box;
    }
  }
  return first && &first->gameObject() == &to.gameObject();
}

}  // namespace

void LevelCheck::CheckReach(engine::SceneObject& level, const engine::SceneObject* start, float ropeLength,
                            std::vector<std::string>& problems) {
  std::vector<engine::BoxCollider*> boxes;
  for (engine::BoxCollider* box : level.GetComponentsInChildren<engine::BoxCollider>())
    if (!box->isTrigger() && BlocksShots(box->gameObject())) boxes.push_back(box);
  const std::vector<VuvovuVavPlacement*> perches = level.GetComponentsInChildren<VuvovuVavPlacement>();
  // The start perch as the cast found it; while the previous level is still there the cast may have found
  // its perch in the same place: the level's own perch nearest to it is the start.
  const VuvovuVavPlacement* first = nullptr;
  if (start) {
    float best = std::numeric_limits<float>::max();
    for (const VuvovuVavPlacement* p : perches) {
      const float d = glm::length(p->transform().position() - start->transform().position());
      if (d < best) {
        best = d;
        first = p;
      }
    }
  }
  std::set<const VuvovuVavPlacement*> reached;
  std::vector<const VuvovuVavPlacement*> open;
  if (first) {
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
      if (!InSight(boxes, chest, *to)) continue;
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

// A guard's invariants: what perception, death, the alarm and the patrol read from it. A guard that
// misses one would fail silently in play (never see, never fall, never shoot, stand still), so the level
// is refused instead.
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_control.hpp"
#include "game/components/c_enemy_view.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/level/level_check.hpp"

namespace game {

namespace {

// How far a waypoint may stand from the mesh's surface: the mesh lies a little above the floor and
// keeps an agent's radius from walls.
constexpr float kWaypointOnMesh = 0.6f;
// How far an agent looks for the mesh when it is placed: about a metre.
constexpr float kAgentOnMesh = 1.f;

}  // namespace

void LevelCheck::CheckEnemy(engine::SceneObject& object, std::vector<std::string>& problems) {
  const CEnemy& enemy = *object.GetComponent<CEnemy>();
  if (!enemy.Config()) Add(problems, object, "the enemy names no EnemyConfig (_config)");
  if (!enemy.VisionEye()) Add(problems, object, "the enemy names no vision eye (_visionEye)");
  if (!enemy.Alert()) Add(problems, object, "the enemy names no alert marker (_alert)");
  if (!object.GetComponent<CEnemyView>()) Add(problems, object, "the enemy has no CEnemyView");
  if (!object.GetComponent<CEnemyControl>()) Add(problems, object, "the enemy has no CEnemyControl");
  CCharacterRagdoll* ragdoll = object.GetComponent<CCharacterRagdoll>();
  if (ragdoll) ragdoll->CacheRigidbodies();
  if (!ragdoll || !ragdoll->Head())
    Add(problems, object, "the enemy has no ragdoll head body: the aim assist has nothing to lock onto");
  // The gun the enemy finds at creation: the first active one on it or below it.
  if (!object.GetComponentInChildren<CEnemyWeapon>())
    Add(problems, object, "the enemy has no gun below it (an active object with CEnemyWeapon)");
}

void LevelCheck::CheckPatrol(engine::SceneObject& object, bool haveMesh, std::vector<std::string>& problems) {
  const CEnemyControl* control = object.GetComponent<CEnemyControl>();
  if (!control) return;
  // Its agent joins the mesh where the guard stands, or stays off it for good (and the guard never runs
  // to an alarm).
  engine::Vec3 onMesh;
  if (haveMesh && control->Agent() && !engine::NavMesh::SamplePosition(object.transform().position(), onMesh, kAgentOnMesh))
    Add(problems, object, "the enemy does not stand on the navigation mesh (its agent would stay off it)");
  if (!control->GetPatrolData().isPatrol) return;
  const auto& points = control->GetPatrolData().points;
  if (points.empty()) {
    Add(problems, object, "the enemy patrols (isPatrol) but its route has no points");
    return;
  }
  if (!control->Agent()) Add(problems, object, "the enemy patrols but names no navigation agent (_agent)");
  for (std::size_t i = 0; i < points.size(); ++i) {
    const engine::Transform* at = points[i].transform.Get();
    const std::string which = "waypoint " + std::to_string(i);
    if (!at) {
      Add(problems, object, which + " of the route names no transform");
      continue;
    }
    if (haveMesh && !engine::NavMesh::SamplePosition(at->position(), onMesh, kWaypointOnMesh))
      Add(problems, object, which + " of the route (" + PathOf(at->gameObject()) + ") is not on the navigation mesh");
  }
}

}  // namespace game

/*
 * Gathers content problems as text lines by walking instantiated objects and looking at the
 * components and references they hold. CheckLevel runs the main path: heroes and the perch under
 * each start, then perches, aimable colliders, rope reach, and last the enemies with their routes.
 * Each check appends to the same vector and carries on after most problems, so one run reports
 * many, and an empty vector means the level passed. Order matters in two places: the start perch
 * must be found before the reach search, and the navigation mesh built before the patrol checks
 * that sample it.
 */
#include "game/level/level_check.hpp"

#include <algorithm>

#include "engine/core/layers.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/renderer.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_control.hpp"
#include "game/components/c_enemy_view.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/components/c_player_input_handler.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/components/c_player_view.hpp"
#include "game/level/physics_layers.hpp"
#include "game/level/vuvovu_vav_placement.hpp"

namespace game {

void LevelCheck::Add(std::vector<std::string>& problems, const engine::SceneObject& object, const std::string& what) {
  problems.push_back(PathOf(object) + ": " + what);
}

namespace {

// The start perch search of the hero's control system: 0.2 m wide, 1 m down.
constexpr float kStartCastRadius = 0.2f;
constexpr float kStartCastLength = 1.f;


// Reports a missing component and returns whether it is there, so a caller can put the call left
// of && and read a reference from the component on the right. A missing component then gives one
// line and is never dereferenced.
template <class C>
bool Has(engine::SceneObject& object, const char* name, std::vector<std::string>& problems, const char* of) {
  if (object.GetComponent<C>()) return true;
  LevelCheck::Add(problems, object, std::string(of) + " has no " + name);
  return false;
}

// What the aim outlines for a collider: its own or a parent's renderer, or its enemy's mesh.
const engine::Renderer* AimRenderer(engine::SceneObject& object) {
  // The walk starts at the object itself, so its own renderer wins over a parent's, and the
  // nearest parent's over those further up.
  for (engine::SceneObject* o = &object; o; o = o->parent())
    if (auto* r = o->GetComponentDerived<engine::Renderer>()) return r;
  // Reached only when nothing from the object upwards has a renderer, as with a bone whose mesh
  // hangs elsewhere in the enemy's hierarchy.
  if (CEnemy* enemy = object.GetComponentInParent<CEnemy>(true))
    if (auto* view = enemy->gameObject().GetComponent<CEnemyView>()) return view->MeshRenderer();
  return nullptr;
}

}  // namespace

std::string LevelCheck::PathOf(const engine::SceneObject& object) {
  std::string path = object.GetName();
  // Names are put in front while climbing: "TowerTop" becomes "Perches/TowerTop", then
  // "Yard/Perches/TowerTop", ending at the object without a parent.
  for (const engine::SceneObject* o = object.parent(); o; o = o->parent()) path = o->GetName() + "/" + path;
  return path;
}

void LevelCheck::CheckHero(engine::SceneObject& hero, std::vector<std::string>& problems) {
  const char* of = "the hero";
  Has<CPlayer>(hero, "CPlayer", problems, of);
  if (Has<CPlayerView>(hero, "CPlayerView", problems, of) && !hero.GetComponent<CPlayerView>()->Animator())
    Add(problems, hero, "the hero's CPlayerView names no animator (_animator)");
  Has<CPlayerInputHandler>(hero, "CPlayerInputHandler", problems, of);
  if (Has<CPlayerControl>(hero, "CPlayerControl", problems, of) && !hero.GetComponent<CPlayerControl>()->AimObjT())
    Add(problems, hero, "the hero's CPlayerControl names no aim target (_aimObjT)");
  if (Has<CPlayerShooting>(hero, "CPlayerShooting", problems, of) && !hero.GetComponent<CPlayerShooting>()->FirePoint())
    Add(problems, hero, "the hero's CPlayerShooting names no fire point (_firePoint)");
  if (!hero.CompareTag("Player")) Add(problems, hero, "the hero is not tagged \"Player\"");
  if (!hero.GetComponentDerived<engine::Collider>())
    Add(problems, hero, "the hero's root has no collider (bullets hit it, as a trigger)");
  // The rest reads the ragdoll, so this is the one missing component that ends the check early;
  // the problems found above are already recorded.
  if (!Has<CCharacterRagdoll>(hero, "CCharacterRagdoll", problems, of)) return;
  CCharacterRagdoll& ragdoll = *hero.GetComponent<CCharacterRagdoll>();
  // Must come before Rigidbodies() and Head() are read; CheckEnemy keeps the same order.
  ragdoll.CacheRigidbodies();
  if (ragdoll.Rigidbodies().empty())
    Add(problems, hero, "the hero's rig has no bone bodies (objects named \"mixamo...\" with a Rigidbody)");
  if (!ragdoll.Head()) Add(problems, hero, "the hero's rig has no head body (an object named \"...Head\" with a Rigidbody)");
  for (const auto& ref : ragdoll.Rigidbodies()) {
    engine::Rigidbody* body = ref.Get();
    if (!body) continue;
    engine::SceneObject& bone = body->gameObject();
    if (!bone.GetComponentDerived<engine::Collider>()) Add(problems, bone, "the bone body has no collider");
    // Every bone body below another one is jointed to it, or it falls off on its own at death.
    engine::SceneObject* up = bone.parent();
    while (up && !up->GetComponent<engine::Rigidbody>()) up = up->parent();
    // The climb skips parents without a body: for a head under a bodiless neck under a spine with
    // a body, `up` is the spine, and the head needs a joint. A bone with no body above it, or only
    // the hero root's own, is the top of the rig and needs none.
    if (up && up != &hero) {
      auto* joint = bone.GetComponent<engine::CharacterJoint>();
      if (!joint || !joint->connectedBody())
        Add(problems, bone, "the bone body has no CharacterJoint to the body above it");
    }
  }
}

std::vector<std::string> LevelCheck::CheckLevel(engine::SceneObject& level, const ShotReach& reach) {
  std::vector<std::string> problems;
  const auto heroes = level.GetComponentsInChildren<CPlayer>(true);
  if (heroes.empty()) Add(problems, level, "the level has no hero (an object with CPlayer)");
  // Several heroes are a problem but do not stop the check: each one is still examined, with its
  // own start cast.
  if (heroes.size() > 1) Add(problems, level, "the level has " + std::to_string(heroes.size()) + " heroes; one is played");
  const engine::SceneObject* start = nullptr;
  for (CPlayer* player : heroes) {
    engine::SceneObject& hero = player->gameObject();
    CheckHero(hero, problems);
    engine::RaycastHit hit;
    const engine::Transform& t = hero.transform();
    // The mask leaves only the perch layer, so floors and the hero's own collider cannot stop the
    // cast. It runs along the hero's own down direction, not the world's. The hit is read only if
    // the cast succeeded, and a collider in that layer without VuvovuVavPlacement does not count
    // as a perch.
    const bool found = engine::Physics::SphereCast(t.position(), kStartCastRadius, -t.up(), hit, kStartCastLength,
                                                   engine::LayerMask::Bit(layers::kPlacement)) &&
                       hit.transform && hit.transform->gameObject().GetComponent<VuvovuVavPlacement>();
    if (!found) Add(problems, hero, "no perch under the hero's start (nothing within 1 m below it)");
    else if (!start) start = &hit.transform->gameObject();
  }

  for (VuvovuVavPlacement* perch : level.GetComponentsInChildren<VuvovuVavPlacement>(true)) {
    engine::SceneObject& o = perch->gameObject();
    if (!o.CompareTag("Placement")) Add(problems, o, "the perch is not tagged \"Placement\"");
    if (o.layer() != layers::kPlacement) Add(problems, o, "the perch is not in the layer \"Placement\"");
    if (!o.GetComponentDerived<engine::Collider>()) Add(problems, o, "the perch has no collider of its own");
    const engine::Transform* stand = perch->defaultVuvovuvavTransform();
    if (!stand || !stand->parent()) Add(problems, o, "the perch names no standing point under it (defaultVuvovuvavTransform)");
    if (!perch->Renderer()) Add(problems, o, "the perch names no renderer (_renderer)");
  }

  constexpr std::uint32_t aimed =
      engine::LayerMask::Bit(layers::kPlacement) | engine::LayerMask::Bit(layers::kEnemy);
  for (engine::Collider* collider : level.GetComponentsDerivedInChildren<engine::Collider>(true)) {
    engine::SceneObject& o = collider->gameObject();
    // Past this test the layer is 9 or 10, so the next line may call whatever is not kPlacement
    // "Enemy". A collider in the hero's layer, 8, is skipped.
    if ((engine::LayerMask::Bit(o.layer()) & aimed) == 0) continue;
    const char* layer = o.layer() == layers::kPlacement ? "Placement" : "Enemy";
    if (!AimRenderer(o))
      Add(problems, o, std::string("the collider in the layer \"") + layer + "\" has no renderer to outline (its own, a parent's or its enemy's mesh)");
    // The reverse of the perch loop above, which starts from the components and so cannot notice a
    // tagged collider that lacks one.
    if (o.CompareTag("Placement") && !o.GetComponent<VuvovuVavPlacement>())
      Add(problems, o, "the collider is tagged \"Placement\" but carries no VuvovuVavPlacement");
  }
  // Without a start the search would begin empty and report every perch as unreachable, burying
  // the real problem, which the hero checks above have already recorded.
  if (start) CheckReach(level, start, reach, problems);

  const std::vector<CEnemy*> enemies = level.GetComponentsInChildren<CEnemy>(true);
  for (CEnemy* enemy : enemies) CheckEnemy(enemy->gameObject(), problems);
  // The guards stand and walk on a mesh of the level's static geometry.
  if (!enemies.empty()) {
    // Built once for all guards. A failed build gives a single line for the level, and passing
    // haveMesh on keeps CheckPatrol from repeating it for each guard and waypoint, while its
    // checks that need no mesh still run.
    const bool haveMesh = engine::NavMesh::Build(level);
    if (!haveMesh) Add(problems, level, "the level has guards but its geometry gives no navigation mesh");
    for (CEnemy* enemy : enemies) CheckPatrol(enemy->gameObject(), haveMesh, problems);
  }
  return problems;
}

void LevelCheck::CheckCamera(const MCamera& camera, std::vector<std::string>& problems) {
  if (!camera.Config()) Add(problems, camera.gameObject(), "MCamera names no CameraConfig (_cConfig)");
  if (!camera.MainCamera()) Add(problems, camera.gameObject(), "MCamera names no main camera (_mainCamera)");
}

}  // namespace game

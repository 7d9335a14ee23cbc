/*
 * Builds a small playable world in SetUp and gives tests the means to fill it. A test describes an
 * enemy with a spec, turns it into a live object and gets back direct pointers to the parts it
 * wants to steer or inspect. New enemies and heroes take part only after a frame has passed, so
 * the usual order is to build, step frames or seconds, then check. Walls belong before the
 * navigation build, which works from the level root as it stands. The scene owns the objects, and
 * the pointers handed out here are valid only while those objects live.
 */
#pragma once
// Enemy tests: the game services and the enemies' systems on the simulated clock, a level root (the
// current level) with a floor, enemies built in code the way the enemy template builds them (a small
// rig with bone bodies, eye, gun with muzzle and laser, alert marker, cocoon, body mesh), and a hero
// target with a "Player"-tagged head.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animator.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/math.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/capsule_collider.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "engine/pool/object_pool.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/material.hpp"
#include "engine/render/skinned_mesh_renderer.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/modules/pool/m_pool.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_control.hpp"
#include "game/components/c_enemy_view.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/components/c_player.hpp"
#include "game/configs/core_config.hpp"
#include "game/configs/enemy_config.hpp"
#include "game/level/level_data.hpp"
#include "game/level/physics_layers.hpp"
#include "game/systems/cs_character_ragdoll.hpp"
#include "game/systems/cs_enemy_bullets.hpp"
#include "game/systems/es_enemy.hpp"
#include "game/systems/es_enemy_control.hpp"
#include "game/systems/es_enemy_shooting.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {

// The setters return the spec itself, so a description can be chained in one expression, such as
// EnemySpec("A").At({0.f, 0.f, 5.f}).Yaw(180.f). The chain yields a reference to the temporary,
// which lasts long enough to be passed directly to MakeEnemy but must not be kept as a reference.
struct EnemySpec {
  explicit EnemySpec(std::string n) : name(std::move(n)) {}
  EnemySpec& At(const engine::Vec3& p) { position = p; return *this; }
  EnemySpec& Yaw(float degrees) { yaw = degrees; return *this; }
  EnemySpec& With(std::shared_ptr<game::EnemyConfig> c) { config = std::move(c); return *this; }
  EnemySpec& PerceptionOnly() { control = false; return *this; }
  EnemySpec& WithAgent() { agent = true; return *this; }
  // Also turns the agent on, so a route never comes without the component that walks it.
  EnemySpec& Route(game::PatrolData p) { patrol = std::move(p); agent = true; return *this; }

  std::string name;
  engine::Vec3 position{0.f};
  float yaw = 0.f;  // degrees; 0 faces +z
  // May stay null, in which case MakeEnemy supplies the default Config().
  std::shared_ptr<game::EnemyConfig> config;
  // With the state machine's component (and so in ESEnemyControl) or perception only.
  bool control = true;
  bool agent = false;
  // Handed to the control component, so it has no effect together with PerceptionOnly().
  game::PatrolData patrol;
};

// Non-owning pointers into one enemy. `control` is null for a perception-only enemy and `agent` is
// null unless the spec asked for one, so check these two before use when the spec can vary.
struct EnemyParts {
  engine::SceneObject* root = nullptr;
  game::CEnemy* enemy = nullptr;
  game::CEnemyControl* control = nullptr;
  game::CEnemyView* view = nullptr;
  game::CEnemyWeapon* weapon = nullptr;
  engine::Animator* animator = nullptr;
  engine::NavMeshAgent* agent = nullptr;
  engine::SceneObject* alert = nullptr;
  engine::SceneObject* cocoon = nullptr;
  engine::SkinnedMeshRenderer* body = nullptr;
  engine::Rigidbody* hips = nullptr;
  engine::Rigidbody* head = nullptr;
};

class EnemyWorldTest : public ServicesTest {
 protected:
  static constexpr float kEyeHeight = 1.5f;  // exact in binary: the strict limits are tested exactly

  void SetUp() override {
    MakeData();
    game::MConfig& config = MakeConfig();
    core_ = config.Core();
    world_ = &MakeWorld();
    game_ = &Make<game::MGame>("MGame");

    // The pool object stands 100 units below the floor, well apart from the level where the tests
    // play.
    auto pool = std::make_unique<engine::SceneObject>("MPool");
    pool->transform().SetPosition({0.f, -100.f, 0.f});
    auto& objects = pool->AddComponent<engine::ObjectPool>();
    pool->AddComponent<corvane::MPool>().SetPool(&objects);
    engine().activeScene().Adopt(std::move(pool));

    auto level = std::make_unique<engine::SceneObject>("Level");
    level_ = &level->AddComponent<game::LevelData>();
    engine::SceneObject& floor = level->CreateChild("Floor");
    // A unit box scaled to 0.5 thick and centred at y = -0.25 has its top face at exactly y = 0,
    // so positions with y = 0 stand on the floor. It reaches 30 units from the origin along x and
    // z.
    floor.transform().SetLocalPosition({0.f, -0.25f, 0.f});
    floor.transform().SetLocalScale({60.f, 0.5f, 60.f});
    floor.AddComponent<engine::BoxCollider>();
    levelRoot_ = &engine().activeScene().Adopt(std::move(level));
    // Set before the systems enter the scene, so they find a current level from their first frame
    // on.
    world_->CurrentLevel = engine::Ref<game::LevelData>(level_);

    auto systems = std::make_unique<engine::SceneObject>("Systems");
    enemySystem_ = &systems->AddComponent<game::ESEnemy>();
    controlSystem_ = &systems->AddComponent<game::ESEnemyControl>();
    systems->AddComponent<game::ESEnemyShooting>();
    systems->AddComponent<game::CSEnemyBullets>();
    systems->AddComponent<game::CSCharacterRagdoll>();
    engine().activeScene().Adopt(std::move(systems));
    Frames(1);
    // The systems start cleanly (a declared engine handler, for one, is reported here).
    EXPECT_EQ(log().Lines(engine::LogLevel::Error), std::vector<std::string>{});
  }

  // Returns a fresh object on each call, so a test can change one enemy's limits without touching
  // another's. To give several enemies the same limits, pass one result to each spec.
  static std::shared_ptr<game::EnemyConfig> Config(float angle = 30.f, float range = 10.f, float above = 1.f,
                                                   float below = 3.f, float hearing = 30.f) {
    auto c = std::make_shared<game::EnemyConfig>();
    c->visionAngle = angle;
    c->visionRange = range;
    c->visionHeightAbove = above;
    c->visionHeightBelow = below;
    c->areaOfHearingRadius = hearing;
    return c;
  }

  // A box wall of the level (static geometry: it blocks sight and is in the navigation mesh).
  engine::SceneObject& Wall(const engine::Vec3& centre, const engine::Vec3& size) {
    // The level root keeps its default transform, so the local scale is also the world size.
    // `centre` is the middle of the box: a wall 2 high needs y = 1 to stand on the floor.
    engine::SceneObject& wall = levelRoot_->CreateChild("Wall");
    wall.transform().SetPosition(centre);
    wall.transform().SetLocalScale(size);
    wall.AddComponent<engine::BoxCollider>();
    return wall;
  }

  // The assertion returns from this helper only. A caller carries on after a failed build, with
  // the test already marked as failed.
  void BuildNavigation() { ASSERT_TRUE(engine::NavMesh::Build(*levelRoot_)); }

  // A waypoint object of the level.
  engine::Transform& Point(const engine::Vec3& at) {
    engine::SceneObject& p = levelRoot_->CreateChild("Waypoint");
    p.transform().SetPosition(at);
    return p.transform();
  }

  // An enemy in the level; it joins its systems at the end of the next frame (not stepped here).
  EnemyParts MakeEnemy(const EnemySpec& spec) {
    // The whole tree is built and wired while detached and joins the level in the last step, so
    // its components enter the scene with their references already set.
    EnemyParts parts;
    auto root = std::make_unique<engine::SceneObject>(spec.name);
    root->SetTag("Enemy");
    root->SetLayer(game::layers::kEnemy);
    root->transform().SetPosition(spec.position);
    root->transform().SetRotation(engine::math::Euler(0.f, spec.yaw, 0.f));
    auto& capsule = root->AddComponent<engine::CapsuleCollider>();
    // Centre 0.9 and height 1.8 make the capsule span y = 0 to 1.8, which puts the enemy's feet at
    // the object's origin.
    capsule.SetCenter({0.f, 0.9f, 0.f});
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.8f);
    // Kinematic, like the bones and the gun below: gravity and contacts do not move the enemy.
    root->AddComponent<engine::Rigidbody>().SetIsKinematic(true);

    engine::SceneObject& hips = root->CreateChild("mixamorig:Hips");
    hips.SetLayer(game::layers::kEnemy);
    hips.transform().SetLocalPosition({0.f, 0.95f, 0.f});
    parts.hips = &hips.AddComponent<engine::Rigidbody>();
    parts.hips->SetIsKinematic(true);
    hips.AddComponent<engine::BoxCollider>().SetSize({0.35f, 0.5f, 0.2f});
    engine::SceneObject& head = hips.CreateChild("mixamorig:Head");
    head.SetLayer(game::layers::kEnemy);
    // The head hangs under the hips, so their height of 0.95 is taken off: 0.95 + 0.55 = 1.5,
    // level with the eye.
    head.transform().SetLocalPosition({0.f, kEyeHeight - 0.95f, 0.f});
    parts.head = &head.AddComponent<engine::Rigidbody>();
    parts.head->SetIsKinematic(true);
    head.AddComponent<engine::SphereCollider>().SetRadius(0.12f);
    // The joint ties the head to the hips' body, which therefore has to be created first.
    head.AddComponent<engine::CharacterJoint>().SetConnectedBody(parts.hips);

    engine::SceneObject& eye = root->CreateChild("Eye");
    eye.transform().SetLocalPosition({0.f, kEyeHeight, 0.f});

    engine::SceneObject& gun = root->CreateChild("Gun");
    gun.transform().SetLocalPosition({0.25f, 1.2f, 0.35f});
    auto& gunBody = gun.AddComponent<engine::Rigidbody>();
    gunBody.SetIsKinematic(true);
    gun.AddComponent<engine::BoxCollider>().SetSize({0.05f, 0.1f, 0.3f});
    auto& laser = gun.AddComponent<engine::LineRenderer>();
    engine::SceneObject& muzzle = gun.CreateChild("Muzzle");
    // Seen from the enemy's origin, the muzzle is 0.35 + 0.2 = 0.55 ahead, 0.25 to the side and
    // 1.2 up.
    muzzle.transform().SetLocalPosition({0.f, 0.f, 0.2f});
    parts.weapon = &gun.AddComponent<game::CEnemyWeapon>();
    parts.weapon->SetRb(&gunBody);
    parts.weapon->SetLineRenderer(&laser);
    parts.weapon->SetBulletSpawnPoint(&muzzle.transform());
    // The gun carries an entity of its own, apart from the one on the root, so the weapon is
    // registered separately from the enemy.
    gun.AddComponent<corvane::Entity>();

    parts.alert = &root->CreateChild("Alert");
    // The alert marker and the cocoon both start hidden, so finding one active later means that
    // something switched it on.
    parts.alert->SetActive(false);
    parts.cocoon = &root->CreateChild("Cocoon");
    parts.cocoon->SetActive(false);
    engine::SceneObject& body = root->CreateChild("Body");
    parts.body = &body.AddComponent<engine::SkinnedMeshRenderer>();
    parts.body->SetSharedMaterial(bodyMaterial_);

    parts.animator = &root->AddComponent<engine::Animator>();
    // Added before the control component, which is given this pointer below. Without an agent the
    // control receives null.
    if (spec.agent) parts.agent = &root->AddComponent<engine::NavMeshAgent>();
    root->AddComponent<game::CCharacterRagdoll>();
    parts.enemy = &root->AddComponent<game::CEnemy>();
    parts.enemy->SetConfig(spec.config ? spec.config : Config());
    parts.enemy->SetAlert(parts.alert);
    parts.enemy->SetVisionEye(&eye.transform());
    if (spec.control) {
      parts.control = &root->AddComponent<game::CEnemyControl>();
      parts.control->SetAgent(parts.agent);
      parts.control->SetPatrolData(spec.patrol);
    }
    parts.view = &root->AddComponent<game::CEnemyView>();
    parts.view->SetAnimator(parts.animator);
    parts.view->SetMeshRenderer(parts.body);
    parts.view->SetCoconGo(parts.cocoon);
    root->AddComponent<corvane::Entity>();
    // Ownership passes to the level and `root` is left empty, so the pointer is taken from the
    // returned reference. No frame is stepped, which lets several enemies be made first and then
    // join in the same frame.
    parts.root = &levelRoot_->AddChild(std::move(root), true);
    return parts;
  }

  // A hero standing at `position`: a "Player"-tagged collider on a child of the object with CPlayer and
  // a ragdoll head (the enemies aim at it).
  game::CPlayer& MakeHero(const engine::Vec3& position) {
    // The body collider on the root carries no "Player" tag; the tag sits on the head alone. The
    // head is 0.5 above `position`, so a hero placed at y = 1 has it at 1.5, level with the eye of
    // an enemy standing on the floor.
    auto root = std::make_unique<engine::SceneObject>("Hero");
    root->SetLayer(game::layers::kPlayer);
    root->transform().SetPosition(position);
    root->AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    engine::SceneObject& head = root->CreateChild("mixamorig:Head");
    head.SetTag("Player");
    head.SetLayer(game::layers::kPlayer);
    head.transform().SetLocalPosition({0.f, 0.5f, 0.f});
    head.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
    head.AddComponent<engine::SphereCollider>().SetRadius(0.3f);
    root->AddComponent<game::CCharacterRagdoll>();
    game::CPlayer& player = root->AddComponent<game::CPlayer>();
    root->AddComponent<corvane::Entity>();
    engine().activeScene().Adopt(std::move(root));
    // Points the world at this hero. A second call makes the newer hero the current one, while the
    // first stays in the scene.
    world_->Player = engine::Ref<game::CPlayer>(&player);
    return player;
  }

  // Runs frames until `seconds` of game time have passed.
  void Seconds(double seconds) {
    // The end is counted from the game time at the call, and whole frames are run, so the last one
    // may overshoot slightly. The small slack absorbs rounding: ten steps of 0.1 add up to just
    // under 1.0 in floating point and would otherwise cost an eleventh frame. Zero or negative
    // `seconds` runs no frame.
    const double end = engine::Time::time() + seconds;
    while (engine::Time::time() < end - 1e-9) Frames(1);
  }

  // The raw pointers from here on are filled in by SetUp and own nothing.
  game::CoreConfig* core_ = nullptr;
  game::MWorld* world_ = nullptr;
  game::MGame* game_ = nullptr;
  game::LevelData* level_ = nullptr;
  engine::SceneObject* levelRoot_ = nullptr;
  game::ESEnemy* enemySystem_ = nullptr;
  game::ESEnemyControl* controlSystem_ = nullptr;
  // One material per test, shared by every enemy built in it, so a test can compare an enemy's
  // current material with the one it started with.
  std::shared_ptr<engine::Material> bodyMaterial_ = std::make_shared<engine::Material>();
};

}  // namespace gametest

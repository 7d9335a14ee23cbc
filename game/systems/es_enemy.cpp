/*
 * Keeps the enemies' watcher and listener lists in step with who sees and hears them, and acts on
 * a death. A perception request reads the observer's Senses once and passes them to Walk, which
 * takes its candidates from Members and, in a physics step, from the grid of StepSnapshot. Each
 * list change comes back through the subscriptions of MirrorList into the observer's mirror, which
 * the next test reads. A death goes through DieHandler, whose OnDie signal leads to OnDieHandler
 * and so to the other enemies' state signals.
 */
#include "game/systems/es_enemy.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/async/delay.hpp"
#include "engine/core/math.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/raycast_hit.hpp"
#include "engine/render/material.hpp"
#include "engine/tween/tween.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy_view.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/level/level_data.hpp"

namespace game {

namespace {
// Squared-distance bounds a little above the exact limit: a pair beyond them fails the exact test
// whatever the rounding, so only pairs near or inside the limit pay for the exact one.
float SquaredBound(float limit) { return limit * limit * 1.0001f + 1e-6f; }
}  // namespace

// Without a config both flags stay false, and without an eye `sees` does. The matching test then
// fails for every target, so a walk takes the observer off the lists it is still on.
ESEnemy::Senses ESEnemy::SensesOf(const CEnemy& enemy) {
  Senses s;
  const EnemyConfig* config = enemy.Config();
  if (!config) return s;
  s.root = enemy.transform().position();
  s.hears = true;
  s.hearing = config->areaOfHearingRadius;
  s.hearingSqBound = SquaredBound(s.hearing);
  const engine::Transform* eye = enemy.VisionEye();
  if (!eye) return s;
  s.sees = true;
  s.eye = eye->position();
  s.facing = enemy.transform().forward();
  // The config holds the full opening of the cone: 90 degrees there means 45 to either side of the
  // facing.
  s.halfAngle = config->visionAngle * 0.5f;
  s.range = config->visionRange;
  s.rangeSqBound = SquaredBound(s.range);
  s.above = config->visionHeightAbove;
  s.below = config->visionHeightBelow;
  s.mask = config->VisionLayerMask();
  return s;
}

bool ESEnemy::Sees(const Senses& s, const engine::SceneObject& target, const engine::Vec3& targetPosition) {
  if (!s.sees) return false;
  // The volume's four conditions, cheapest first; each is the strict comparison of the definition.
  const float height = targetPosition.y - s.eye.y;
  // Negated, so that a height that is not a number fails too. With limits of 1 above and 2 below,
  // an eye at 1.6 accepts target positions between -0.4 and 2.6.
  if (!(height < s.above && height > -s.below)) return false;
  engine::Vec3 offset = targetPosition - s.eye;
  offset.y = 0.f;
  // For a range of 10 the bound is about 100.01: a target at 10.01 (100.2 squared) is dropped
  // without a square root, while one at 10.0001 goes on and fails the exact comparison below.
  if (offset.x * offset.x + offset.z * offset.z > s.rangeSqBound) return false;
  const float distance = glm::length(offset);
  if (!(distance < s.range)) return false;
  if (!(engine::math::Angle(s.facing, offset) < s.halfAngle)) return false;
  if (!target.activeSelf()) return false;
  // A target straight above or below the eye: a ray of no length meets nothing.
  if (distance <= 0.f) return true;

  engine::RaycastHit hit;
  // The ray stops at the target's horizontal distance, so a wall behind the target cannot hide it.
  // It may also pass over a low target, hence hitting nothing counts as a clear view.
  if (!engine::Physics::Raycast(s.eye, offset / distance, hit, distance, s.mask)) return true;
  const engine::Collider* collider = hit.collider.Get();
  if (!collider) return true;
  if (&collider->gameObject() == &target) return true;
  // A hit on a part of the target (a bone collider of its rig) is a hit on the target.
  for (const engine::Transform* t = collider->transform().parent(); t; t = t->parent())
    if (t == &target.transform()) return true;
  return false;
}

bool ESEnemy::Hears(const Senses& s, const engine::Vec3& targetPosition) {
  if (!s.hears) return false;
  const engine::Vec3 d = targetPosition - s.root;
  if (glm::dot(d, d) > s.hearingSqBound) return false;
  return glm::distance(targetPosition, s.root) < s.hearing;
}

// The one-off form: it reads the senses afresh and takes the target's current position, where a
// walk reads the senses once and may use the positions of the step's snapshot.
bool ESEnemy::CanSeeObject(const CEnemy& enemy, const engine::SceneObject& target) {
  return Sees(SensesOf(enemy), target, target.transform().position());
}

bool ESEnemy::CanHearObject(const CEnemy& enemy, const engine::SceneObject& target) {
  return Hears(SensesOf(enemy), target.transform().position());
}

engine::Task<> ESEnemy::OnSystemEnable() {
  _config = co_await corvane::Managers::ResolveAsync<MConfig>();
  _game = co_await corvane::Managers::ResolveAsync<MGame>();
  _world = co_await corvane::Managers::ResolveAsync<MWorld>();
  MWorld* world = _world.Get();
  if (!world) co_return;  // its lookup timed out, with its own error line
  // The subscription holds a Ref rather than the bare pointer, so a value that arrives after the
  // system has been destroyed does nothing.
  engine::Ref<ESEnemy> self(this);
  LifetimeDisposables.Add(world->LevelLoaded.Subscribe([self](const bool&) {
    if (ESEnemy* system = self.Get()) system->OnLevelLoaded().Forget();
  }));
}

void ESEnemy::OnSystemDisable() { members_.reset(); }

// Returns the cached list, or builds a new one when it is out of date. Each build writes
// memberIndex_ into the enemies, so that index belongs to the newest list: whoever holds an older
// one has to check which enemy sits at the index before using it.
std::shared_ptr<const ESEnemy::MemberList> ESEnemy::Members() {
  // An entity is announced to OnEntityRegistered before it joins the set: a list made in between is
  // one short, which its size gives away.
  if (!members_ || membersGeneration_ != CEnemy::LifeGeneration() || members_->size() != AffectedEntities().size()) {
    auto list = std::make_shared<MemberList>();
    list->reserve(AffectedEntities().size());
    for (corvane::Entity* entity : AffectedEntities())
      if (CEnemy* enemy = entity->EComponent<CEnemy>()) {
        // Taken before the push, so it is the position this enemy is about to get.
        enemy->memberIndex_ = list->size();
        list->push_back({enemy, &enemy->gameObject()});
      }
    members_ = std::move(list);
    membersGeneration_ = CEnemy::LifeGeneration();
  }
  return members_;
}

void ESEnemy::OnEntityRegistered(corvane::Entity& entity) {
  members_.reset();
  CEnemy* enemy = entity.EComponent<CEnemy>();
  if (!enemy) return;
  engine::Ref<CEnemy> ref(enemy);
  engine::Ref<corvane::Entity> entityRef(&entity);
  AddToEntityDisposable(entity, enemy->UpdateWatchers.Subscribe([this, ref] {
    if (CEnemy* e = ref.Get()) UpdateWatchers(*e);
  }));
  AddToEntityDisposable(entity, enemy->UpdateListeners.Subscribe([this, ref] {
    if (CEnemy* e = ref.Get()) UpdateListeners(*e);
  }));
  // Die passes the entity, because its handler also needs the view component; the other handlers
  // work from the enemy alone.
  AddToEntityDisposable(entity, enemy->Die.Subscribe([this, entityRef] {
    if (corvane::Entity* e = entityRef.Get()) DieHandler(*e);
  }));
  AddToEntityDisposable(entity, enemy->OnDie.Subscribe([this, ref] {
    if (CEnemy* e = ref.Get()) OnDieHandler(*e);
  }));
  // List and mirror form fixed pairs: EnemyWatchers with watching_, EnemyListeners with
  // listening_. Unmirror and the two Walk calls use the same pairs; a mixed pair would make a walk
  // misjudge who already lists the observer.
  MirrorList(entity, *enemy, &CEnemy::EnemyWatchers, &CEnemy::watching_);
  MirrorList(entity, *enemy, &CEnemy::EnemyListeners, &CEnemy::listening_);
}

void ESEnemy::OnEntityUnregistered(corvane::Entity& entity) {
  members_.reset();
  if (CEnemy* enemy = entity.EComponent<CEnemy>()) {
    // Its list subscriptions have ended: the mirrors learn of the emptying here.
    Unmirror(*enemy, &CEnemy::EnemyWatchers, &CEnemy::watching_);
    Unmirror(*enemy, &CEnemy::EnemyListeners, &CEnemy::listening_);
    // Cleared after the mirrors, since Unmirror finds the observers through these entries.
    enemy->EnemyWatchers.Clear();
    enemy->EnemyListeners.Clear();
  }
}

namespace {
// Takes out the first match only, so that one removal undoes one push_back; an enemy that is not
// there is ignored.
void EraseOne(std::vector<CEnemy*>& v, const CEnemy* e) {
  auto it = std::find(v.begin(), v.end(), e);
  if (it != v.end()) v.erase(it);
}
}  // namespace

// `list` is a field of the target, `mirror` a field of the observers in it: when B enters A's
// EnemyWatchers, A is pushed onto B's watching_. Passing both as member pointers lets one function
// serve sight and hearing.
void ESEnemy::MirrorList(corvane::Entity& entity, CEnemy& target, EnemyList CEnemy::*list,
                         std::vector<CEnemy*> CEnemy::*mirror) {
  EnemyList& entries = target.*list;
  for (const engine::Ref<CEnemy>& entry : entries)
    if (CEnemy* observer = entry.Get()) (observer->*mirror).push_back(&target);
  engine::Ref<CEnemy> ref(&target);
  AddToEntityDisposable(entity, entries.ObserveAdd().Subscribe([ref, mirror](const engine::ListChange<engine::Ref<CEnemy>>& c) {
    CEnemy* observer = c.value.Get();
    if (observer && ref) (observer->*mirror).push_back(ref.Get());
  }));
  AddToEntityDisposable(entity, entries.ObserveRemove().Subscribe([ref, mirror](const engine::ListChange<engine::Ref<CEnemy>>& c) {
    if (CEnemy* observer = c.value.Get()) EraseOne(observer->*mirror, ref.Get());
  }));
}

// The mirrors hold bare pointers, so the target has to leave them before it is destroyed. The list
// itself is left alone here; the caller empties it afterwards.
void ESEnemy::Unmirror(CEnemy& target, EnemyList CEnemy::*list, std::vector<CEnemy*> CEnemy::*mirror) {
  for (const engine::Ref<CEnemy>& entry : target.*list)
    if (CEnemy* observer = entry.Get()) EraseOne(observer->*mirror, &target);
}

// The first walk of a step builds the grid and the later ones share it, so an enemy that moves
// within the step is still tested where the snapshot found it. Positions are pushed in member
// order, which makes a grid index a member index as well.
const EnemyPositionGrid* ESEnemy::StepSnapshot(const std::shared_ptr<const MemberList>& members) {
  if (!engine::Time::inFixedTimeStep()) return nullptr;
  // One frame can hold several physics steps, which the fixed time tells apart. gridMembers_ keeps
  // its list alive, so a new list cannot get the same address and pass for the old one.
  if (gridMembers_ != members || gridFrame_ != engine::Time::frameCount() || gridFixedTime_ != engine::Time::fixedTime()) {
    std::vector<engine::Vec3>& positions = snapshotPositions_;
    positions.clear();
    for (const Member& m : *members) positions.push_back(m.object->transform().position());
    grid_.Build(positions);
    gridMembers_ = members;
    gridFrame_ = engine::Time::frameCount();
    gridFixedTime_ = engine::Time::fixedTime();
  }
  return &grid_;
}

// Brings the observer's entry in the other enemies' lists in line with the test. Each Add or
// Remove notifies subscribers, and these may end an enemy's life, so the generation is compared
// before a member pointer is followed. A restart does no harm: entries that are already right are
// left as they are.
template <class Test>
void ESEnemy::Walk(CEnemy& observer, EnemyList CEnemy::*list, std::vector<CEnemy*> CEnemy::*mirror,
                   const engine::Vec3& centre, float reach, Test test) {
  const engine::Ref<CEnemy> self(&observer);
  bool again = true;
  while (again) {
    again = false;
    const auto members = Members();
    const std::uint64_t generation = CEnemy::LifeGeneration();
    // Tests one member and corrects its list; false when the walk must stop (and maybe start again).
    auto visit = [&](std::size_t i, const engine::Vec3& position) {
      // A notification enabled, disabled or destroyed an enemy: the member list may hold a stale one.
      if (CEnemy::LifeGeneration() != generation) {
        again = true;
        return false;
      }
      CEnemy* other = (*members)[i].enemy;
      if (other == &observer) return true;
      // Whether `other`'s list holds the observer, from the observer's own mirror of it.
      const std::vector<CEnemy*>& listedBy = observer.*mirror;
      const bool listed = std::find(listedBy.begin(), listedBy.end(), other) != listedBy.end();
      const bool found = test(*(*members)[i].object, position);
      // Only a change touches the list: an observer that keeps a target in sight for 100 steps is
      // added once. The mirror follows through the subscription made in MirrorList.
      if (found && !listed)
        (other->*list).Add(self);
      else if (!found && listed)
        (other->*list).Remove(self);
      // The change may have destroyed the observer itself. False with `again` unset then ends the
      // walk instead of starting it anew.
      return static_cast<bool>(self);
    };

    const EnemyPositionGrid* grid = StepSnapshot(members);
    // A reach that is negative or not a number fails the comparison with zero, and so falls back
    // to testing every member.
    const bool nearOnly = grid && std::isfinite(centre.x) && std::isfinite(centre.z) && reach >= 0.f &&
                          reach < MAX_GRID_REACH;
    if (!nearOnly) {
      for (std::size_t i = 0; i < members->size(); ++i)
        if (!visit(i, (*members)[i].object->transform().position())) break;
      // Goes to the loop condition: another round follows only if visit has set `again`. The same
      // holds for the early end of the grid query below.
      continue;
    }
    if (visited_.size() < members->size()) visited_.resize(members->size(), 0);
    // A slot counts as tested only while it holds the current stamp, which saves clearing the
    // array for each walk. When the counter wraps to 0, old marks could match again and untouched
    // slots hold 0, so the marks are wiped and counting resumes at 1.
    if (++walkStamp_ == 0) {
      std::fill(visited_.begin(), visited_.end(), 0);
      walkStamp_ = 1;
    }
    // Copied, because a nested walk advances walkStamp_.
    const std::uint32_t stamp = walkStamp_;
    const bool done = grid->Query(centre, reach, [&](std::uint32_t i) {
      visited_[i] = stamp;
      return visit(i, grid->positions()[i]);
    });
    if (!done) continue;
    // Members out of reach fail the test: those that list the observer take it off.
    // A copy: each removal changes the mirror. The buffer is kept between walks; a walk started from a
    // notification of this one (not seen in play) makes its own.
    std::vector<CEnemy*> nested;
    std::vector<CEnemy*>& listedBy = walkDepth_ == 0 ? listedScratch_ : nested;
    listedBy.assign((observer.*mirror).begin(), (observer.*mirror).end());
    // Puts the depth back on every way out, including the return in the loop below; otherwise
    // later walks would no longer get the shared buffer.
    struct Depth {
      int& depth;
      explicit Depth(int& d) : depth(d) { ++depth; }
      ~Depth() { --depth; }
      Depth(const Depth&) = delete;
      Depth& operator=(const Depth&) = delete;
    } depth(walkDepth_);
    for (CEnemy* other : listedBy) {
      // The copy holds bare pointers, and an earlier removal may have led to an enemy's
      // destruction, so this check has to come before `other` is read.
      if (CEnemy::LifeGeneration() != generation) {
        again = true;
        break;
      }
      const std::size_t i = other->memberIndex_;
      // Passes over an enemy that this member list does not hold at its index, and one the grid
      // query has tested, whose list is already right.
      if (i >= members->size() || (*members)[i].enemy != other || visited_[i] == stamp) continue;
      (other->*list).Remove(self);
      if (!self) return;
    }
  }
}

void ESEnemy::UpdateWatchers(CEnemy& observer) {
  const Senses senses = SensesOf(observer);
  // The reach is a little larger than the range, about 20.003 for 20, so that rounding cannot
  // leave a candidate out of the query. Without an eye, centre and range are zero, and the mirror
  // pass still takes the observer off.
  Walk(observer, &CEnemy::EnemyWatchers, &CEnemy::watching_, senses.eye, senses.range * 1.0001f + 1e-3f,
       [&senses](const engine::SceneObject& target, const engine::Vec3& position) {
         return Sees(senses, target, position);
       });
}

void ESEnemy::UpdateListeners(CEnemy& observer) {
  const Senses senses = SensesOf(observer);
  // Hearing is measured from the root and sight from the eye, so each sense needs its own query.
  Walk(observer, &CEnemy::EnemyListeners, &CEnemy::listening_, senses.root, senses.hearing * 1.0001f + 1e-3f,
       [&senses](const engine::SceneObject&, const engine::Vec3& position) { return Hears(senses, position); });
}

// Runs the death in a fixed order: gun, IsDie, alarm, state, then the looks of the body.
// Subscribers may destroy the enemy at the steps that notify them, so the Ref is checked after
// each of these before the enemy is touched again.
void ESEnemy::DieHandler(corvane::Entity& entity) {
  CEnemy* enemy = entity.EComponent<CEnemy>();
  CEnemyView* view = entity.EComponent<CEnemyView>();
  if (!enemy) return;
  const engine::Ref<CEnemy> ref(enemy);

  if (CEnemyWeapon* weapon = enemy->Weapon()) {
    weapon->IsDisable = true;
    MWorld* world = _world.Get();
    LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
    // Keeps the dropped gun in the level, so that it goes with it.
    if (level) weapon->transform().SetParent(&level->transform(), true);
  }
  // Set before the alarm, so that handlers of OnDie already find the enemy dead. Shots that
  // FireState has still scheduled for it also do nothing from here on.
  enemy->IsDie = true;
  if (!ref) return;
  enemy->OnDie.Execute();
  if (!ref) return;
  // Leads to ESEnemyControl::NoneState, which turns the agent off. AlertState and FireState ignore
  // an enemy in None, so a later alarm cannot rouse this one.
  enemy->SetNoneState.Execute();
  if (!ref) return;
  if (view) {
    if (engine::SceneObject* cocoon = view->CoconGo()) cocoon->SetActive(true);
    if (engine::Animator* animator = view->Animator()) animator->SetEnabled(false);
  }
  if (CCharacterRagdoll* ragdoll = enemy->Ragdoll()) ragdoll->RagdollIsEnabled = true;
  if (!view) return;
  engine::Ref<engine::SkinnedMeshRenderer> renderer(view->MeshRenderer());
  if (!renderer) return;
  // The tween outlives this call, so its getter and setter share the value on the heap. If the
  // renderer goes midway, the tween runs on without writing.
  auto blend = std::make_shared<float>(0.f);
  engine::Tween::To([blend] { return *blend; },
                    [blend, renderer](float value) {
                      *blend = value;
                      if (engine::SkinnedMeshRenderer* r = renderer.Get()) r->material()->SetFloat("_Blend", value);
                    },
                    COCOON_BLEND, BLEND_DURATION);
}

void ESEnemy::OnDieHandler(CEnemy& enemy) {
  // Copies: a handler may change the lists (a watcher that fires re-evaluates nothing, but a death
  // inside the alarm would).
  const std::vector<engine::Ref<CEnemy>> watchers = enemy.EnemyWatchers.Items();
  const std::vector<engine::Ref<CEnemy>> listeners = enemy.EnemyListeners.Items();
  // Read before any signal goes out: a handler may destroy the dead enemy, and nothing below uses
  // it any more.
  const engine::Vec3 spot = enemy.transform().position();
  // Watchers come first: an enemy on both lists enters Fire, and AlertState then ignores it. The
  // other way round it would first be sent to the spot.
  for (const engine::Ref<CEnemy>& watcher : watchers)
    if (CEnemy* w = watcher.Get()) w->SetFireState.Execute();
  for (const engine::Ref<CEnemy>& listener : listeners)
    if (CEnemy* l = listener.Get()) l->SetAlertState.Execute(spot);
}

engine::Task<> ESEnemy::OnLevelLoaded() {
  engine::Ref<ESEnemy> self(this);
  co_await engine::Delay(VICTORY_COLLECT_DELAY);
  // A second has passed, in which the system may have been destroyed or may have stopped being
  // initialised.
  if (!self || !Initialized().Value()) co_return;

  // Shared by all the subscriptions below and filled completely before the first of them, since a
  // death checked against half a list could report the win too early. Enemies that join later are
  // not counted.
  auto allEnemies = std::make_shared<std::vector<engine::Ref<CEnemy>>>();
  std::vector<corvane::Entity*> entities(AffectedEntities().begin(), AffectedEntities().end());
  for (corvane::Entity* entity : entities)
    if (CEnemy* enemy = entity->EComponent<CEnemy>()) allEnemies->emplace_back(enemy);

  for (corvane::Entity* entity : entities) {
    CEnemy* enemy = entity->EComponent<CEnemy>();
    if (!enemy) continue;
    engine::Ref<corvane::Entity> entityRef(entity);
    AddToEntityDisposable(*entity, enemy->IsDie.Where([](bool dead) { return dead; }).Subscribe([this, allEnemies](const bool&) {
      for (const engine::Ref<CEnemy>& e : *allEnemies) {
        // An enemy destroyed meanwhile (its level went) is not a dead one.
        const CEnemy* live = e.Get();
        // With three enemies, the first two deaths stop here at one still alive and the third gets
        // through. A level without enemies makes no subscription, and so reports no win.
        if (!live || !live->IsDie.Value()) return;
      }
      if (MGame* game = _game.Get()) game->WinConditionReached.Execute();
    }));
  }
}

}  // namespace game

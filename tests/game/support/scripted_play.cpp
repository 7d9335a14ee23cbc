/*
 * Plays the running game by pushing pointer events and stepping the engine, and judges the result
 * from the game's own components. Play subscribes to the current level's events, then carries out
 * its steps in order; the helpers below it return a string, where empty means success and anything
 * else ends the script. StartLevel comes first, because the lookups and subscriptions work on
 * whichever level is current when they run. The finger's last position is kept in pointer_, so
 * drags are built from relative moves.
 */
#include "tests/game/support/scripted_play.hpp"

#include <glm/geometric.hpp>

#include <optional>
#include <sstream>

#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_core/aim_drag.hpp"
#include "game/app_core/aim_planner.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_core/main_menu_state.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_data.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "game/systems/es_enemy.hpp"
#include "game/ui/kit/ui_button.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "game/ui/uiw_round_end.hpp"

namespace gametest {

using engine::Vec2;
using engine::Vec3;

// The braces in these four factories fill PlayStep in declaration order (kind, target, seconds,
// until), so reordering its fields means changing them too.
PlayStep JumpTo(std::string perch) { return {PlayStep::Kind::Jump, std::move(perch), 0.0, {}}; }
PlayStep Grab(std::string enemy) { return {PlayStep::Kind::Grab, std::move(enemy), 0.0, {}}; }
PlayStep Wait(double seconds) { return {PlayStep::Kind::Wait, "", seconds, {}}; }
// The seconds slot holds the time limit here, and `what` serves only as text for the report.
PlayStep WaitUntil(std::string what, std::function<bool()> done, double atMostSeconds) {
  return {PlayStep::Kind::WaitUntil, std::move(what), atMostSeconds, std::move(done)};
}

// Adds each outcome as 0 or 1: won, lost, won gives 2.
int PlayReport::wins() const {
  int n = 0;
  for (bool v : outcomes) n += v;
  return n;
}

std::string PlayReport::Describe() const {
  std::ostringstream out;
  for (const std::string& s : steps) out << "  " << s << "\n";
  if (!failure.empty()) out << "  failed: " << failure << "\n";
  out << "  outcomes:";
  for (bool v : outcomes) out << (v ? " won" : " lost");
  out << "; shots at the hero: " << shots;
  for (const std::string& s : seenDeaths) out << "; " << s << " died in sight";
  for (const std::string& s : heardDeaths) out << "; " << s << " died within hearing";
  return out.str();
}

namespace {

game::MWorld* World() { return corvane::Managers::Resolve<game::MWorld>(); }
game::MCamera* Camera() { return corvane::Managers::Resolve<game::MCamera>(); }

// Null without a world or a current level; the lookups then find nothing instead of failing.
engine::SceneObject* LevelRoot() {
  game::MWorld* world = World();
  game::LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  return level ? &level->gameObject() : nullptr;
}

std::string Seconds() {
  std::ostringstream s;
  s.precision(2);
  s << std::fixed << engine::Time::time() << " s";
  return s.str();
}

// The play button of the main window while it can be tapped, or null.
game::UIButton* PlayButton() {
  // The first enabled button in hierarchy order is taken, so that order matters once the window
  // has several enabled at a time.
  auto* window = corvane::UIM::ResolveUIEntity<game::UIWMain>();
  if (!window || !window->gameObject().activeInHierarchy()) return nullptr;
  for (game::UIButton* b : window->gameObject().GetComponentsInChildren<game::UIButton>())
    if (b->IsEnable()) return b;
  return nullptr;
}

// Takes corners 0 and 2 as a diagonal: (100, 200) and (300, 260) give (200, 230). An object
// without a RectTransform is tapped at its position.
Vec2 ScreenCentre(engine::Behaviour& button) {
  auto* rect = button.gameObject().transformAs<engine::RectTransform>();
  if (!rect) return button.transform().position();
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

// Where a target lies from the hero, as a level author reads it: "9.3 m across, 5.1 m below".
std::string Bearing(const Vec3& from, const Vec3& to) {
  // Distance over the ground and height are kept apart: an offset of (3, -5.1, 4) reads "5.0 m
  // across, 5.1 m below".
  const Vec3 d = to - from;
  std::ostringstream s;
  s.precision(1);
  s << std::fixed << glm::length(Vec2(d.x, d.z)) << " m across, " << std::abs(d.y) << " m " << (d.y < 0.f ? "below" : "above");
  return s.str();
}

}  // namespace

ScriptedPlay::ScriptedPlay(game::GameApp& app) : app_(app) {}

// Input is shared static state, so a finger left down here would carry over into whatever runs
// next.
ScriptedPlay::~ScriptedPlay() {
  watching_.Clear();
  engine::Input::Reset();
}

void ScriptedPlay::Frames(int n) { app_.engine().RunFrames(n); }

// The condition is tested before the clock, so one that already holds costs no frame, and one that
// comes true on the last step still counts. The limit is in engine time, not wall time.
bool ScriptedPlay::RunUntil(const std::function<bool()>& done, double seconds) {
  const double until = engine::Time::time() + seconds;
  while (!done()) {
    if (engine::Time::time() >= until) return false;
    app_.engine().Step();
  }
  return true;
}

// The walk goes on after a match, but the first object visited keeps its place; with duplicate
// names the later ones can't be reached by a script.
engine::SceneObject* ScriptedPlay::Find(const std::string& name) const {
  engine::SceneObject* root = LevelRoot();
  engine::SceneObject* found = nullptr;
  if (root)
    root->ForEachInHierarchy([&](engine::SceneObject& o) {
      if (!found && o.GetName() == name) found = &o;
    });
  return found;
}

game::CEnemy* ScriptedPlay::Enemy(const std::string& name) const {
  engine::SceneObject* o = Find(name);
  return o ? o->GetComponent<game::CEnemy>() : nullptr;
}

game::VuvovuVavPlacement* ScriptedPlay::Perch(const std::string& name) const {
  engine::SceneObject* o = Find(name);
  return o ? o->GetComponent<game::VuvovuVavPlacement>() : nullptr;
}

// Looked up through MWorld at each call, so code that has stepped frames should call it again
// rather than rely on an older pointer.
game::CPlayerControl* ScriptedPlay::Control() const {
  game::MWorld* world = World();
  game::CPlayer* hero = world ? world->Player.Value().Get() : nullptr;
  return hero ? hero->gameObject().GetComponent<game::CPlayerControl>() : nullptr;
}

// The names are resolved at each poll, and the predicate holds `this`, so it must not outlive the
// ScriptedPlay. A missing victim or level gives false, which makes a wait time out instead of
// passing by accident. Dead guards and the victim itself don't count as onlookers.
std::function<bool()> ScriptedPlay::Unseen(const std::string& enemy) const {
  return [this, enemy] {
    game::CEnemy* victim = Enemy(enemy);
    engine::SceneObject* root = LevelRoot();
    if (!victim || !root) return false;
    for (game::CEnemy* other : root->GetComponentsInChildren<game::CEnemy>())
      if (other != victim && !other->IsDie.Value() && game::ESEnemy::CanSeeObject(*other, victim->gameObject())) return false;
    return true;
  };
}

// Height is ignored and the bound is strict: an offset of (3, 2, 4) is 5 m, which is near for a
// radius of 5.1 but not for 5.
std::function<bool()> ScriptedPlay::Near(const std::string& enemy, const std::string& place, float radius) const {
  return [this, enemy, place, radius] {
    engine::SceneObject* e = Find(enemy);
    engine::SceneObject* p = Find(place);
    if (!e || !p) return false;
    Vec3 d = e->transform().position() - p->transform().position();
    d.y = 0.f;
    return glm::length(d) < radius;
  };
}

// Records the position before the event goes out, since the later moves and the release start from
// pointer_. One frame runs per event, so the game handles them one at a time.
void ScriptedPlay::PointerDown(Vec2 at) {
  pointer_ = at;
  engine::Input::PointerDown(at);
  Frames(1);
}

void ScriptedPlay::PointerMove(Vec2 to) {
  pointer_ = to;
  engine::Input::PointerMove(to);
  Frames(1);
}

void ScriptedPlay::PointerUp() {
  engine::Input::PointerUp(pointer_);
  Frames(1);
}

std::string ScriptedPlay::StartLevel(int index) {
  if (!RunUntil([] { return game::AtMainMenu(); }, 30.0)) return "the main menu never showed";
  game::MWorld* world = World();
  auto* data = corvane::Managers::Resolve<game::MData>();
  if (!world || !data) return "no MWorld or MData";
  // LoadLevel takes no index, so the progress value has to be in MData before the call.
  data->Level = index;
  engine::Task<> load = world->LoadLevel();
  if (!RunUntil([&] { return load.IsCompleted(); }, 5.0)) return "the level did not load";
  // A completed task may still have failed, so the fault flag, the level itself and its loaded
  // flag are checked as well.
  if (load.IsFaulted() || !world->CurrentLevel.Value() || !world->LevelLoaded.Value())
    return "level " + std::to_string(index) + " was not built (see the log)";
  Frames(2);
  if (std::string failure = TapPlay(); !failure.empty()) return failure;
  // The window alone is not enough: AimAndRelease refuses to start while input is blocked, and the
  // hero must already have a placement to leave from.
  auto ready = [this] {
    auto* gameplay = corvane::UIM::ResolveUIEntity<game::UIWGameplay>();
    game::CPlayerControl* control = Control();
    return gameplay && gameplay->gameObject().activeInHierarchy() && control && control->CurrentPlacement &&
           !control->IsBlockInput.Value();
  };
  if (!RunUntil(ready, 5.0)) return "the round did not start after the tap on play";
  Frames(10);
  return "";
}

std::string ScriptedPlay::TapPlay() {
  game::UIButton* play = nullptr;
  // The poll stores the button it found, and no frame runs between that and reading its centre.
  if (!RunUntil([&] { return (play = PlayButton()) != nullptr; }, 5.0)) return "no play button to tap";
  const Vec2 at = ScreenCentre(*play);
  engine::Input::PointerDown(at);
  engine::Input::PointerUp(at);
  Frames(1);
  return "";
}

std::string ScriptedPlay::TapContinue() {
  engine::Button* button = nullptr;
  auto showing = [&] {
    auto* window = corvane::UIM::ResolveUIEntity<game::UIWRoundEnd>();
    // Cleared at each poll so that no button from an earlier one survives; of several interactable
    // buttons the last is kept.
    button = nullptr;
    if (!window || !window->gameObject().activeInHierarchy()) return false;
    for (engine::Button* b : window->gameObject().GetComponentsInChildren<engine::Button>())
      if (b->interactable()) button = b;
    return button != nullptr;
  };
  if (!RunUntil(showing, 5.0)) return "no continue button to tap";
  // The window's entrance moves its content in: tap once it has settled.
  Frames(60);
  // Polling again also refreshes `button`, so the tap goes to the button as it stands after the
  // entrance.
  if (!showing()) return "the continue button went away";
  const Vec2 at = ScreenCentre(*button);
  engine::Input::PointerDown(at);
  engine::Input::PointerUp(at);
  Frames(1);
  return "";
}

// The handlers hold a reference to the report, so they must be cleared before it goes away. Only
// guns and guards present at this moment are watched. Without a level nothing is subscribed, round
// results included.
void ScriptedPlay::Watch(PlayReport& report) {
  engine::SceneObject* root = LevelRoot();
  if (!root) return;
  for (game::CEnemyWeapon* gun : root->GetComponentsInChildren<game::CEnemyWeapon>(true))
    watching_.Add(gun->Shoot.Subscribe([&report](const Vec3&) { ++report.shots; }));
  for (game::CEnemy* enemy : root->GetComponentsInChildren<game::CEnemy>(true)) {
    // Held as a Ref rather than a raw pointer, so the handler can tell when the victim is gone.
    engine::Ref<game::CEnemy> victim(enemy);
    watching_.Add(enemy->OnDie.Subscribe([&report, victim] {
      game::CEnemy* v = victim.Get();
      if (!v) return;
      auto living = [](const engine::ObservableList<engine::Ref<game::CEnemy>>& list) {
        for (const auto& e : list)
          if (e && !e->IsDie.Value()) return true;
        return false;
      };
      // A death is entered at most once per list, however many guards noticed it: two living
      // watchers and one living listener give one entry in each.
      if (living(v->EnemyWatchers)) report.seenDeaths.push_back(v->gameObject().GetName());
      if (living(v->EnemyListeners)) report.heardDeaths.push_back(v->gameObject().GetName());
    }));
  }
  if (auto* game = corvane::Managers::Resolve<game::MGame>())
    watching_.Add(game->OnRoundFinished.Subscribe([&report](const bool& victory) { report.outcomes.push_back(victory); }));
}

PlayReport ScriptedPlay::Play(const std::vector<PlayStep>& steps, double settle) {
  PlayReport report;
  Watch(report);
  for (const PlayStep& step : steps) {
    // Tested only before a step, so a last step that ends the round is fine, while a step left
    // over after it is a failure.
    if (!report.outcomes.empty()) {
      report.failure = "the round ended before the step on '" + step.target + "'";
      break;
    }
    std::string failure;
    switch (step.kind) {
      case PlayStep::Kind::Jump:
        // The line is logged before the step runs, so that a failing step is the last entry, which
        // the failure text below reuses.
        report.steps.push_back(Seconds() + ": jump to " + step.target);
        failure = JumpStep(step.target);
        break;
      case PlayStep::Kind::Grab:
        report.steps.push_back(Seconds() + ": grab " + step.target);
        failure = GrabStep(step.target);
        break;
      case PlayStep::Kind::Wait:
        report.steps.push_back(Seconds() + ": wait " + std::to_string(step.seconds) + " s");
        app_.engine().RunFor(step.seconds);
        break;
      case PlayStep::Kind::WaitUntil:
        report.steps.push_back(Seconds() + ": wait until " + step.target);
        // A WaitUntil step needs a predicate: calling an empty std::function throws.
        if (!RunUntil(step.until, step.seconds))
          failure = "waited " + std::to_string(step.seconds) + " s and '" + step.target + "' never held";
        break;
    }
    if (!failure.empty()) {
      report.failure = report.steps.back() + ": " + failure;
      break;
    }
  }
  // Runs after a failure too, with the handlers still subscribed, so late shots, deaths and
  // outcomes reach the report. Clearing comes after this and before the report is returned.
  app_.engine().RunFor(settle);
  watching_.Clear();
  return report;
}

std::string ScriptedPlay::AimedAt() const {
  game::CPlayerControl* control = Control();
  const engine::Transform* hit = control ? control->LastHit.transform.Get() : nullptr;
  return hit ? hit->gameObject().GetName() : std::string("nothing");
}

// One gesture: press, pass the drag threshold, sweep at most twice, hold, release. The early
// returns come before the press; the failures after it lift the finger first, so the next step
// starts with none down.
std::string ScriptedPlay::AimAndRelease(const Vec3& target, Sweep first,
                                        const std::function<bool(const engine::SceneObject*)>& onTarget,
                                        const std::string& name) {
  game::MCamera* camera = Camera();
  game::CPlayerControl* control = Control();
  if (!camera || !camera->Config() || !control) return "no camera or hero";
  // Also gives the check after the release its meaning: input blocked then can only have become so
  // during this gesture.
  if (control->IsBlockInput.Value()) return "the hero's input is blocked";
  // Reads the hit afresh at each call and passes null when there is none, so `onTarget` has to
  // accept null.
  auto hitIsTarget = [&] {
    const engine::Transform* hit = control->LastHit.transform.Get();
    return onTarget(hit ? &hit->gameObject() : nullptr);
  };
  // The finger goes down on the side away from the turn, so that the whole drag stays on the screen.
  const float turn = game::AimPlanner::TurnTo(*camera, game::AimPlanner::AnglesToward(*camera, target)).y;
  // On a screen 540 wide, a turn of zero or more starts at x = 64.8 and a negative one at 475.2.
  PointerDown({static_cast<float>(engine::Screen::width()) * (turn >= 0.f ? 0.12f : 0.88f),
               static_cast<float>(engine::Screen::height()) * 0.3f});
  // Past the drag threshold: the drag begins there, the camera unturned.
  PointerMove(pointer_ + Vec2(0.f, 14.f));
  // A player whose sweep ended on something else sweeps again from the other side, without letting go.
  const float above = camera->Config()->minVerticalAngle, below = camera->Config()->maxVerticalAngle;
  bool on = false;
  // The preferred side comes first and the opposite one second; `first` only sets the order.
  for (float sweep : {first == Sweep::Above ? above : below, first == Sweep::Above ? below : above}) {
    // Planned anew from wherever the camera points now, while the finger carries on from its last
    // position.
    game::AimDrag drag(*camera, target, sweep);
    // The drag is told 1/60 s per move and PointerMove runs one frame per move, so its pace
    // assumes 60 frames a second.
    const float frame = 1.f / 60.f;
    while (std::optional<Vec2> move = drag.Next(*camera, frame)) PointerMove(pointer_ + *move);
    // Up to HOLD_FRAMES checks, with a frame after each miss, give the aim time to come onto the
    // target once the drag has no more moves.
    for (int i = 0; i < HOLD_FRAMES && !(on = hitIsTarget()); ++i) Frames(1);
    if (on) break;
  }
  if (!on) {
    PointerUp();
    return "the aim ended on '" + AimedAt() + "', not on '" + name + "' (" + Bearing(control->transform().position(), target) + ")";
  }
  Frames(HOLD_FRAMES);
  // Checked again after the hold, so the finger lets go only while the target is still the one
  // hit.
  if (!hitIsTarget()) {
    PointerUp();
    return "the aim drifted off '" + name + "' onto '" + AimedAt() + "' while held";
  }
  PointerUp();
  if (!control->IsBlockInput.Value()) return "the release on '" + name + "' fired no rope";
  return "";
}

std::string ScriptedPlay::JumpStep(const std::string& name) {
  game::VuvovuVavPlacement* perch = Perch(name);
  if (!perch) return "no perch named '" + name + "'";
  engine::SceneObject* perchObject = &perch->gameObject();
  // The hit must be the perch object itself; a hit on a child of it does not count.
  std::string failure = AimAndRelease(perch->transform().position(), Sweep::Above,
                                      [perchObject](const engine::SceneObject* o) { return o == perchObject; }, name);
  if (!failure.empty()) return failure;
  game::CPlayerControl* control = Control();
  // Reaching the perch is not enough, as the next step needs free input. If the hero is gone, this
  // stays false until the timeout.
  auto landed = [&] {
    control = Control();
    return control && control->CurrentPlacement.Get() == perch && !control->IsBlockInput.Value();
  };
  if (!RunUntil(landed, MOVE_TIMEOUT)) return "the hero did not land on '" + name + "'";
  return "";
}

std::string ScriptedPlay::GrabStep(const std::string& name) {
  game::CEnemy* enemy = Enemy(name);
  if (!enemy) return "no guard named '" + name + "'";
  if (enemy->IsDie.Value()) return "'" + name + "' is dead already";
  if (!enemy->Ragdoll() || !enemy->Ragdoll()->Head()) return "'" + name + "' has no head to aim at";
  // The chest: below the head, so the aim does not slip over the guard's shoulders.
  const Vec3 chest = enemy->Ragdoll()->Head()->transform().position() - Vec3(0.f, 0.5f, 0.f);
  std::string failure = AimAndRelease(chest, Sweep::Below,
                                      [enemy](const engine::SceneObject* o) {
                                        // Unlike a perch, a guard is matched through the hit
                                        // object's parents, so hitting one of his body parts
                                        // counts.
                                        return o && o->GetComponentInParent<game::CEnemy>(true) == enemy;
                                      },
                                      name);
  if (!failure.empty()) return failure;
  // The death alone would let the next step begin while the hero's input is still blocked, and
  // AimAndRelease would turn it down.
  auto done = [&] {
    game::CPlayerControl* control = Control();
    return enemy->IsDie.Value() && control && !control->IsBlockInput.Value();
  };
  if (!RunUntil(done, MOVE_TIMEOUT)) return "the grab of '" + name + "' did not end";
  return "";
}

}  // namespace gametest

/*
 * Drives the bot from one hook that calls Tick each frame. Tick handles a pending stop first, then
 * the screen fade, then the round, and looks at the menus only when PlayRound returns false. In a
 * round, StartMove turns the planner's choice into a gesture, PlayRound steps it until the release
 * and waits for the input to be free again, and MoveEnded then scores the move. gesture_ and
 * moving_ mark which of these phases is running. On the menus, the same button has to stay up for
 * REACTION_TIME before Tap presses it.
 */
#include "game/autoplay/autoplay.hpp"

#include <cstdio>

#include "engine/core/hook_order.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/ui_manager.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/level/level_data.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "game/ui/kit/ui_button.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "game/ui/uiw_round_end.hpp"

namespace game {
namespace {

template <class W>
W* ShownWindow() {
  W* window = corvane::UIM::ResolveUIEntity<W>();
  return window && window->gameObject().activeInHierarchy() ? window : nullptr;
}

// The window's button the bot would press now (a standard one, or the older kit's, as the play button
// is), or null.
template <class W>
engine::Behaviour* ShownButton() {
  W* window = ShownWindow<W>();
  if (!window) return nullptr;
  // Standard buttons are searched first, so a UIButton is found only when none of them is
  // interactable.
  for (engine::Button* b : window->gameObject().template GetComponentsInChildren<engine::Button>())
    if (b->IsInteractable()) return b;
  for (UIButton* b : window->gameObject().template GetComponentsInChildren<UIButton>())
    if (b->IsEnable()) return b;
  return nullptr;
}

// Averages two opposite corners: (100, 40) and (300, 100) give (200, 70). The result goes to the
// pointer events as it is, so the corners must be in the pointer's coordinates.
engine::Vec2 ScreenCentre(engine::Behaviour& button) {
  auto* rect = button.gameObject().transformAs<engine::RectTransform>();
  if (!rect) return button.transform().position();
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

// The hero of a round in play, alive, or null.
CPlayerControl* HeroInPlay() {
  // A living hero is not enough: with the gameplay window hidden, PlayRound treats the round as
  // over.
  if (!ShownWindow<UIWGameplay>()) return nullptr;
  auto* world = corvane::Managers::Resolve<MWorld>();
  CPlayer* player = world ? world->Player.Value().Get() : nullptr;
  if (!player || player->IsDied.Value()) return nullptr;
  return player->gameObject().GetComponent<CPlayerControl>();
}

std::string Fixed(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", v);
  return buffer;
}

}  // namespace

Autoplay::Autoplay(engine::Engine& engine, AutoplayOptions options) : engine_(engine), options_(options) {
  // Before the pointer events are read, like a finger touching between two frames.
  hook_ = engine_.AddHook(engine::FrameStage::PlatformEvents, engine::hook_order::kScriptedInput, [this] { Tick(); });
}

// The hook's callback captures this, so it must be removed before the object goes, and the engine
// must outlive the bot.
Autoplay::~Autoplay() {
  if (gesture_) gesture_->Cancel();
  engine_.RemoveHook(hook_);
}

int Autoplay::wins() const {
  int n = 0;
  for (const Round& r : rounds_) n += r.victory;
  return n;
}

std::string Autoplay::Summary() const {
  // Level numbers in the order played, a run of one level once: "1, 2, 3 x4".
  auto levels = [this](bool victory) {
    std::string out;
    for (std::size_t i = 0; i < rounds_.size();) {
      if (rounds_[i].victory != victory) {
        ++i;
        continue;
      }
      std::size_t j = i + 1, n = 1;
      // Rounds with the other outcome are stepped over without breaking a run. Won 1, won 3, lost
      // 3, won 3 gives "1, 3 x2" for the wins and "3" for the losses.
      for (; j < rounds_.size() && (rounds_[j].victory != victory || rounds_[j].level == rounds_[i].level); ++j)
        n += rounds_[j].victory == victory;
      out += (out.empty() ? "" : ", ") + std::to_string(rounds_[i].level) + (n > 1 ? " x" + std::to_string(n) : "");
      i = j;
    }
    return out;
  };
  double seconds = 0.0;
  for (const Round& r : rounds_) seconds += r.seconds;
  const std::string won = levels(true), lost = levels(false);
  std::string out = "Autoplay: won " + std::to_string(wins()) + " of " + std::to_string(rounds_.size()) + " rounds";
  if (!rounds_.empty()) {
    out += " (";
    if (!won.empty()) out += "levels " + won;
    if (!lost.empty()) out += std::string(won.empty() ? "" : "; ") + "lost on " + lost;
    out += ")";
  }
  return out + ", " + std::to_string(roundsStarted_) + " started, " + std::to_string(shots_) + " shots, " +
         std::to_string(jumps_) + " jumps, " + std::to_string(grabs_) + " grabs, " + Fixed(seconds) + " s of play.";
}

void Autoplay::Tick() {
  // Once a stop time is set nothing below runs, so no further button is tapped while the bot waits
  // to ask for the stop.
  if (stopAt_ >= 0.0) {
    if (engine::Time::realtimeSinceStartup() >= stopAt_) engine_.RequestStop();
    return;
  }
  // A player cannot tap through the screen fade: wait until it has lifted.
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  engine::CanvasGroup* fade = ui ? ui->FadeCanvasGroup() : nullptr;
  if (!ui || (fade && fade->alpha() > 0.f)) {
    // Forgetting the button makes the reaction time start only after the fade has lifted.
    seen_ = nullptr;
    if (gesture_) gesture_->Cancel();
    gesture_.reset();
    return;
  }
  if (PlayRound()) {
    seen_ = nullptr;
    return;
  }
  // Runs on each tick outside a round, even with no round-end window, because that is how
  // roundEndRead_ is cleared for the next showing.
  ReadRoundEnd();
  engine::Behaviour* button = ShownButton<UIWMain>();
  const bool play = button != nullptr;
  if (!button) button = ShownButton<UIWRoundEnd>();
  // A change of button, also to none, restarts the wait. A button first seen at 10.0 s is tapped
  // on the first tick from 10.8 s on.
  if (button != seen_) {
    seen_ = button;
    seenSince_ = engine::Time::realtimeSinceStartup();
    return;
  }
  if (!button || engine::Time::realtimeSinceStartup() - seenSince_ < REACTION_TIME) return;
  Tap(*button);
  // Only a tap in the main window counts a round and starts its clock. lastGrabAt_ starts there
  // too, so the planner's time since the last grab does not reach back into an earlier round.
  if (play) {
    ++roundsStarted_;
    roundStartedAt_ = engine::Time::time();
    lastGrabAt_ = roundStartedAt_;
  }
  // If the same button still shows after the tap, it gets a full reaction time again before the
  // next one.
  seen_ = nullptr;
}

void Autoplay::ReadRoundEnd() {
  UIWRoundEnd* window = ShownWindow<UIWRoundEnd>();
  if (!window) {
    roundEndRead_ = false;
    return;
  }
  if (roundEndRead_) return;
  roundEndRead_ = true;
  // What the window shows: its variant and the "LEVEL N" of the label that shows.
  Round round;
  round.victory = window->victory();
  round.seconds = engine::Time::time() - roundStartedAt_;
  for (engine::Text* text : window->gameObject().GetComponentsInChildren<engine::Text>()) {
    const std::string& s = text->text();
    // rfind at position 0 is a prefix test. "LEVEL 12" is parsed from its seventh character and
    // gives 12; with no such label the level stays 0.
    if (s.rfind("LEVEL ", 0) == 0) {
      round.level = std::atoi(s.c_str() + 6);
      break;
    }
  }
  // Stored before the stop test below, so wins() already counts this round.
  rounds_.push_back(round);
  engine::Log::Info("Autoplay: round " + std::to_string(rounds_.size()) + " on level " + std::to_string(round.level) +
                    (round.victory ? " won" : " lost") + " after " + Fixed(round.seconds) + " s");
  // One deliberate defeat: the rounds after it are played to be won.
  if (!round.victory) options_.intent = Intent::Stealth;
  // Stops while the window shows, its entrance over, before the continue button would be tapped.
  if (options_.stopAfterWins > 0 && wins() >= options_.stopAfterWins) stopAt_ = engine::Time::realtimeSinceStartup() + 0.5 * REACTION_TIME;
}

void Autoplay::Tap(engine::Behaviour& button) {
  engine::Vec2 at = ScreenCentre(button);
  engine::Input::PointerDown(at, 0);
  engine::Input::PointerUp(at, 0);
  ++taps_;
  engine::Log::Info("Autoplay: tap at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                    std::to_string(static_cast<int>(at.y)) + ") on '" + button.gameObject().GetName() + "'");
}

// Advances the turn by at most one phase per tick. True means the round owns this tick, even if
// the bot only waited.
bool Autoplay::PlayRound() {
  CPlayerControl* control = HeroInPlay();
  auto* camera = corvane::Managers::Resolve<MCamera>();
  auto* config = corvane::Managers::Resolve<MConfig>();
  auto* world = corvane::Managers::Resolve<MWorld>();
  LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  if (!control || !camera || !config || !config->Core() || !level) {
    if (gesture_) gesture_->Cancel();
    gesture_.reset();
    // The last grab of a round ends with the round.
    if (moving_) MoveEnded(nullptr);
    inRound_ = false;
    readySince_ = -1.0;
    return false;
  }
  if (!inRound_) {
    inRound_ = true;
    lastReason_.clear();
  }
  const double now = engine::Time::time();
  if (gesture_) {
    // A zero frame time is replaced by a sixtieth of a second, so the gesture still gets a
    // positive step.
    const float frame = engine::Time::unscaledDeltaTime() > 0.f ? engine::Time::unscaledDeltaTime() : 1.f / 60.f;
    const AimGesture::Status status = gesture_->Step(*camera, *control, frame);
    if (status == AimGesture::Status::Aiming) return true;
    ++shots_;
    const std::string aimed = move_.kind == BotMove::Kind::Jump ? (move_.perch ? move_.perch->gameObject().GetName() : "")
                                                                : (move_.guard ? move_.guard->gameObject().GetName() : "");
    // Read the release target before the reset below destroys the gesture.
    engine::Log::Info("Autoplay: rope shot at '" + gesture_->releasedOn() + "' (aimed at '" + aimed + "')");
    gesture_.reset();
    // The move counts as running until a later tick finds the input free, and only then is its
    // result judged.
    moving_ = true;
    return true;
  }
  if (control->IsBlockInput.Value()) return true;
  // MoveEnded sets readySince_ back to -1, so it must come before the next line, which then starts
  // the pause anew.
  if (moving_) MoveEnded(control);
  if (readySince_ < 0.0) readySince_ = now;
  // With input free from 5.0 s, the first look comes at about 5.3 s, and after a Wait the next one
  // at about 5.5 s.
  if (now - readySince_ < AIM_PAUSE || now - lookedAt_ < LOOK_INTERVAL) return true;
  lookedAt_ = now;
  if (!planner_) planner_ = std::make_unique<RoundPlanner>(*camera, *config->Core());
  const BotMove move = planner_->Next(*level, *control, options_.intent, now - lastGrabAt_);
  // A waiting planner may give the same reason at every look, so only a change is logged.
  if (move.reason != lastReason_) {
    engine::Log::Info("Autoplay: " + move.reason);
    lastReason_ = move.reason;
  }
  if (move.kind != BotMove::Kind::Wait) StartMove(move);
  return true;
}

// Stores the move before building the gesture, since PlayRound's log and MoveEnded read move_
// later. The lambdas capture by value because the gesture outlives this call.
void Autoplay::StartMove(const BotMove& move) {
  move_ = move;
  const CEnemy* guard = move.guard.Get();
  const engine::SceneObject* perch = move.perch ? &move.perch->gameObject() : nullptr;
  auto guardOf = [](const engine::SceneObject* o) { return o ? o->GetComponentInParent<CEnemy>(true) : nullptr; };
  // A perch must be hit on its own object, while a guard counts through whatever child object is
  // hit.
  auto onTarget = [=](const engine::SceneObject* o) {
    if (perch) return o == perch;
    return guard && guardOf(o) == guard;
  };
  // Lifting over anything but a living guard that was not chosen fires harmlessly: at nothing, at a
  // perch (a jump), at a dead body.
  auto harmless = [=](const engine::SceneObject* o) {
    const CEnemy* g = guardOf(o);
    return !g || g->IsDie.Value() || g == guard;
  };
  // A guard is aimed where he will be when the sweep closes on him: he walks on meanwhile.
  const engine::Vec3 offset = guard ? move.aimPoint - guard->transform().position() : engine::Vec3(0.f);
  engine::Ref<CEnemy> aimed = move.guard;
  const engine::Vec3 fixed = move.aimPoint;
  // Evaluated from the guard's current place: one walking at 2 m/s is aimed at 0.6 m ahead.
  // Without a guard, or once its handle is empty, the planned point is used.
  auto target = [aimed, offset, fixed]() {
    CEnemy* g = aimed.Get();
    if (!g) return fixed;
    return g->transform().position() + offset + GuardView(*g).velocity() * SWEEP_LEAD;
  };
  gesture_.emplace(target, perch ? AimGesture::Sweep::Above : AimGesture::Sweep::Below, onTarget, harmless);
}

// Success is read from the game's state, not from the shot: a jump counts if the hero stands on
// the chosen perch, a grab if the chosen guard is dead. With a null control no jump can count, but
// a grab that ended the round still does.
void Autoplay::MoveEnded(const CPlayerControl* control) {
  moving_ = false;
  readySince_ = -1.0;
  if (move_.kind == BotMove::Kind::Jump && move_.perch && control && control->CurrentPlacement.Get() == move_.perch.Get())
    ++jumps_;
  if (move_.kind == BotMove::Kind::Grab && move_.guard && move_.guard->IsDie.Value()) {
    ++grabs_;
    lastGrabAt_ = engine::Time::time();
  }
}

}  // namespace game

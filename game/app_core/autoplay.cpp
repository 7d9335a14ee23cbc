#include "game/app_core/autoplay.hpp"

#include "engine/core/layers.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/ui/uim.hpp"
#include "game/app_core/aim_planner.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "game/ui/kit/ui_button.hpp"
#include "game/ui/uiw_gameplay.hpp"
#include "game/ui/uiw_main.hpp"
#include "game/ui/uiw_round_end.hpp"

namespace game {
namespace {

// The window's button the bot would press now (a standard one, or the older kit's, as the play button
// is), or null.
template <class W>
engine::Behaviour* ShownButton() {
  W* window = corvane::UIM::ResolveUIEntity<W>();
  if (!window || !window->gameObject().activeInHierarchy()) return nullptr;
  for (engine::Button* b : window->gameObject().template GetComponentsInChildren<engine::Button>())
    if (b->IsInteractable()) return b;
  for (UIButton* b : window->gameObject().template GetComponentsInChildren<UIButton>())
    if (b->IsEnable()) return b;
  return nullptr;
}

engine::Vec2 ScreenCentre(engine::Behaviour& button) {
  auto* rect = button.gameObject().transformAs<engine::RectTransform>();
  if (!rect) return button.transform().position();
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
}

}  // namespace

Autoplay::Autoplay(engine::Engine& engine) : engine_(engine) {
  // Before the pointer events are read, like a finger touching between two frames.
  hook_ = engine_.AddHook(engine::FrameStage::PlatformEvents, engine::hook_order::kScriptedInput, [this] { Tick(); });
}

Autoplay::~Autoplay() { engine_.RemoveHook(hook_); }

std::string Autoplay::Summary() const {
  return "Autoplay: " + std::to_string(taps_) + " taps, " + std::to_string(roundsStarted_) + " rounds started, " +
         std::to_string(shots_) + " shots, " + std::to_string(jumps_) + " jumps.";
}

void Autoplay::Tick() {
  // A player cannot tap through the screen fade: wait until it has lifted.
  auto* ui = corvane::Managers::Resolve<corvane::UIManager>();
  engine::CanvasGroup* fade = ui ? ui->FadeCanvasGroup() : nullptr;
  if (!ui || (fade && fade->alpha() > 0.f)) {
    seen_ = nullptr;
    return;
  }
  if (PlayRound()) {
    seen_ = nullptr;
    return;
  }
  engine::Behaviour* button = ShownButton<UIWMain>();
  bool play = button != nullptr;
  if (!button) button = ShownButton<UIWRoundEnd>();
  if (button != seen_) {
    seen_ = button;
    seenSince_ = engine::Time::realtimeSinceStartup();
    return;
  }
  if (!button || engine::Time::realtimeSinceStartup() - seenSince_ < REACTION_TIME) return;
  Tap(*button);
  if (play) ++roundsStarted_;
  seen_ = nullptr;
}

void Autoplay::Tap(engine::Behaviour& button) {
  engine::Vec2 at = ScreenCentre(button);
  engine::Input::PointerDown(at, 0);
  engine::Input::PointerUp(at, 0);
  ++taps_;
  engine::Log::Info("Autoplay: tap at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                    std::to_string(static_cast<int>(at.y)) + ") on '" + button.gameObject().GetName() + "'");
}

}  // namespace game

namespace game {
namespace {

// The hero of a round in play whose input is free or whose drag the bot is making, or null.
CPlayerControl* HeroInPlay() {
  auto* gameplay = corvane::UIM::ResolveUIEntity<UIWGameplay>();
  if (!gameplay || !gameplay->gameObject().activeInHierarchy()) return nullptr;
  auto* world = corvane::Managers::Resolve<MWorld>();
  CPlayer* player = world ? world->Player.Value().Get() : nullptr;
  if (!player || player->IsDied.Value()) return nullptr;
  return player->gameObject().GetComponent<CPlayerControl>();
}

// In plain sight from `from`: the first thing a ray meets on its way to the perch is the perch.
bool InSight(const engine::Vec3& from, const VuvovuVavPlacement& perch) {
  const engine::Vec3 to = perch.transform().position();
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(from, to - from, hit, glm::length(to - from) + 1.f)) return false;
  return hit.collider && &hit.collider->gameObject() == &perch.gameObject();
}

}  // namespace

bool Autoplay::PlayRound() {
  CPlayerControl* control = HeroInPlay();
  if (!control) {
    if (dragging_) engine::Input::PointerUp(pointer_);
    dragging_ = false;
    readySince_ = -1.0;
    return false;
  }
  if (dragging_) {
    StepDrag(*control);
    return true;
  }
  if (control->IsBlockInput.Value()) {
    readySince_ = -1.0;
    return true;
  }
  const double now = engine::Time::realtimeSinceStartup();
  if (readySince_ < 0.0) {
    // Landed (or the round just began): count the jump that brought the hero here.
    if (aimedPerch_ && control->CurrentPlacement.Get() == aimedPerch_) ++jumps_;
    aimedPerch_ = nullptr;
    readySince_ = now;
  }
  if (now - readySince_ < AIM_PAUSE) return true;
  if (!StartAim(*control)) readySince_ = now;
  return true;
}

bool Autoplay::StartAim(CPlayerControl& control) {
  auto* camera = corvane::Managers::Resolve<MCamera>();
  auto* config = corvane::Managers::Resolve<MConfig>();
  auto* world = corvane::Managers::Resolve<MWorld>();
  LevelData* level = world ? world->CurrentLevel.Value().Get() : nullptr;
  if (!camera || !config || !config->Core() || !level) return false;
  const engine::Vec3 hero = control.transform().position();
  const engine::Vec3 eye = control.gameObject().GetComponent<CPlayerShooting>() &&
                                   control.gameObject().GetComponent<CPlayerShooting>()->FirePoint()
                               ? control.gameObject().GetComponent<CPlayerShooting>()->FirePoint()->position()
                               : hero;
  // The aim's cast starts at the camera, which stands behind the hero as it faces the perch.
  const engine::Transform* cam = camera->CamT();
  const float back = cam ? glm::length(cam->position() - hero) : 0.f;
  std::vector<const VuvovuVavPlacement*> choices;
  for (const VuvovuVavPlacement* p : level->gameObject().GetComponentsInChildren<VuvovuVavPlacement>()) {
    if (p == control.CurrentPlacement.Get()) continue;
    const float d = glm::length(p->GetDefaultVuvovuvavPosition() - hero);
    if (d < 2.f || d + back > config->Core()->hookMaxLength - 0.5f || !InSight(eye, *p)) continue;
    choices.push_back(p);
  }
  // Not straight back where it came from when there is anywhere else to go.
  if (choices.size() > 1)
    std::erase_if(choices, [&](const VuvovuVavPlacement* p) { return p == lastPerch_; });
  if (choices.empty()) return false;
  const VuvovuVavPlacement* perch = choices[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(choices.size())))];
  lastPerch_ = control.CurrentPlacement.Get();
  aimedPerch_ = perch;
  const engine::Vec3 target = perch->transform().position();
  // Up over the level, round to the perch's side, down onto it: no other target on the way.
  drag_.emplace(*camera, target, camera->Config() ? camera->Config()->minVerticalAngle : -25.f);
  holdFrames_ = 0;
  // The finger goes down on the side away from the turn, so the whole drag stays on the screen.
  const float turn = AimPlanner::TurnTo(*camera, AimPlanner::AnglesToward(*camera, target)).y;
  pointer_ = {static_cast<float>(engine::Screen::width()) * (turn >= 0.f ? 0.12f : 0.88f),
              static_cast<float>(engine::Screen::height()) * 0.3f};
  engine::Input::PointerDown(pointer_);
  // Past the drag threshold with the first movement: the drag begins there, the camera unturned.
  pointer_.y += 14.f;
  engine::Input::PointerMove(pointer_);
  dragging_ = true;
  return true;
}

void Autoplay::StepDrag(CPlayerControl& control) {
  auto* camera = corvane::Managers::Resolve<MCamera>();
  if (!camera) return;
  const float frame = engine::Time::unscaledDeltaTime() > 0.f ? engine::Time::unscaledDeltaTime() : 1.f / 60.f;
  if (drag_) {
    if (std::optional<engine::Vec2> move = drag_->Next(*camera, frame)) {
      pointer_ += *move;
      engine::Input::PointerMove(pointer_);
      return;
    }
    drag_.reset();
  }
  if (holdFrames_++ < HOLD_FRAMES) return;
  engine::Input::PointerUp(pointer_);
  dragging_ = false;
  readySince_ = -1.0;
  ++shots_;
  const engine::Transform* hit = control.LastHit.transform.Get();
  engine::Log::Info("Autoplay: rope shot at '" + (hit ? hit->gameObject().GetName() : std::string("nothing")) +
                    "' (aimed at '" + (aimedPerch_ ? aimedPerch_->gameObject().GetName() : std::string()) + "')");
}

}  // namespace game

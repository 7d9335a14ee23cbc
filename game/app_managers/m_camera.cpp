/*
 * Places the play camera from the hero's movement, the player's drags and the walls between.
 * ManagerInitialization resolves the other managers and subscribes to their signals;
 * InitFocusTarget starts the two per-frame steps and StopFollowing ends them. OnInputUpdate turns
 * pointer positions into a delta, which FollowUpdate reads later in the same frame. _orbitAngles
 * is the shared state: drags, automatic alignment, timed swings, level loads and the aim lock all
 * write it, and ConstrainAngles brings it back into range before it becomes a rotation.
 */
#include "game/app_managers/m_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/input.hpp"
#include "engine/reactive/frame_stream.hpp"
#include "engine/reactive/routine.hpp"
#include "framework/core/ecs/entity.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/modules/input/m_input.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"

namespace game {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
namespace math = engine::math;

namespace {

// The factor is clamped, so a step that overshoots the end gives exactly `b`.
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * math::Clamp01(t); }
Vec2 Lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * math::Clamp01(t); }

// Toward `target` by at most `maxDelta` degrees the shorter way round; `target` itself once within reach.
float MoveTowardsAngle(float current, float target, float maxDelta) {
  // The result may leave 0 to 360: from 358 towards 10 by at most 5, the delta is 12 and the
  // result 363, which ConstrainAngles turns into 3.
  const float delta = math::DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return math::MoveTowards(current, current + delta, maxDelta);
}

// The yaw reduced as a swing reduces it: the remainder by 360 with the dividend's sign, less 360 past 180.
float ReduceYaw(float yaw) {
  // A yaw of 270 becomes -90, while 540 leaves 180 and stays there, since only values above 180
  // are shifted.
  float y = std::fmod(yaw, 360.f);
  if (y > 180.f) y -= 360.f;
  return y;
}

}  // namespace

void MCamera::VisitFields(engine::FieldVisitor& v) {
  Manager::VisitFields(v);
  v.Field("_cConfig", _cConfig);
  v.Field("_mainCamera", _mainCamera);
  v.Field("_inputCamera", _inputCamera);
}

engine::Transform* MCamera::CamT() {
  if (!_camT)
    if (engine::Camera* camera = _mainCamera.Get()) _camT = engine::Ref<engine::Transform>(&camera->transform());
  return _camT.Get();
}

Vec3 MCamera::CameraHalfExtends() const {
  const engine::Camera* camera = _regularCamera.Get();
  if (!camera) return Vec3(0.f);
  Vec3 half(0.f);
  // The factor is pi / 360: it turns degrees into radians and halves the angle at once. A 60
  // degree view with the near plane at 0.3 gives 0.3 * tan(30 degrees), about 0.173.
  half.y = camera->nearClipPlane() * std::tan(camera->fieldOfView() * 0.008726646f);
  half.x = half.y * camera->aspect();
  return half;
}

Vec2 MCamera::CorrectAnglesToLerp(Vec2 angles) { return {SWING_PITCH, ReduceYaw(angles.y)}; }

float MCamera::GetAngle(Vec2 direction) {
  // Rounding can push a unit vector's component just past 1, where acos gives NaN, hence the
  // clamp. acos covers only 0 to 180, so directions with negative x are mirrored: (-1, 0) gives
  // 90, then 270.
  const float angle = std::acos(std::clamp(direction.y, -1.f, 1.f)) * 57.29578f;
  return direction.x < 0.f ? 360.f - angle : angle;
}

Vec2 MCamera::ToViewport(const Vec2& screen) const {
  const engine::Camera* camera = _inputCamera.Get();
  if (!camera) return screen;
  const Vec3 v = camera->ScreenToViewportPoint(Vec3(screen, 0.f));
  return {v.x, v.y};
}

engine::Task<> MCamera::ManagerInitialization() {
  // The per-frame steps read _cConfig without testing it, so a manager that lacks one must not
  // register.
  if (!_mainCamera || !_cConfig) {
    LogError("Main camera or config is not stated.");
    AbortRegistration();
    co_return;
  }
  _camT = engine::Ref<engine::Transform>(&_mainCamera->transform());
  // Taken before the first wait and tested after each one: a run whose set-up has ended meanwhile
  // stops before it stores a manager or subscribes to anything.
  const SetUp stillOurs = CurrentSetUp();
  MGame* game = co_await corvane::Managers::ResolveAsync<MGame>();
  if (!stillOurs) co_return;
  _game = game;
  MWorld* world = co_await corvane::Managers::ResolveAsync<MWorld>();
  if (!stillOurs) co_return;
  _world = world;
  corvane::MInput* input = co_await corvane::Managers::ResolveAsync<corvane::MInput>();
  if (!stillOurs) co_return;
  _input = input;

  if (_game) LifetimeDisposables.Add(_game->OnRoundFinished.Subscribe([this](const bool&) { StopFollowing(); }));
  if (_input) {
    LifetimeDisposables.Add(_input->OnDragBegin.Subscribe([this](const Vec2& p) { _inputPrevPos = ToViewport(p); }));
    LifetimeDisposables.Add(_input->OnDrag.Subscribe([this](const Vec2& p) { _inputPos = ToViewport(p); }));
  }
  // FollowUpdate returns at once while this is empty, so a hero focused before the lookups finish
  // is not followed until now.
  _regularCamera = _mainCamera;
  if (engine::Transform* cam = CamT()) cam->SetLocalRotation(math::Euler(_orbitAngles.x, _orbitAngles.y, 0.f));
  if (_world)
    LifetimeDisposables.Add(_world->LevelLoaded.Subscribe([this](const bool&) {
      _orbitAngles = Vec2(START_PITCH, 0.f);
      // Setting the angles alone would not show: a follow step in which nothing turns keeps the
      // camera's own rotation and ignores _orbitAngles.
      if (engine::Transform* cam = CamT()) cam->SetLocalRotation(math::Euler(_orbitAngles.x, _orbitAngles.y, 0.f));
    }));
}

void MCamera::OnManagerDisable() { StopFollowing(); }

// Ends only the two per-frame steps. A timed swing belongs to LifetimeDisposables and runs on.
void MCamera::StopFollowing() {
  _inputDisposable.Dispose();
  _lateUpdateDisposable.Dispose();
}

void MCamera::InitFocusTarget(corvane::Entity& entity) {
  _focus = engine::Ref<engine::Transform>(&entity.transform());
  // Starting at the hero leaves no lag to catch up, so the update below places the camera straight
  // away instead of gliding over from an earlier focus point.
  _focusPoint = entity.transform().position();
  FollowUpdate();
  // Assigning ends the previous hero's updates.
  _lateUpdateDisposable = engine::FrameStream::EveryLateUpdate([this] { FollowUpdate(); });
  _inputDisposable = engine::FrameStream::EveryUpdate([this] { OnInputUpdate(); });
}

void MCamera::ForceChangeInputPrevPos() { _inputPos = ToViewport(engine::Input::lastPosition()); }

void MCamera::LerpOrbitAngles(Vec2 angles, float duration, std::function<void()> callback) {
  const Vec2 target = CorrectAnglesToLerp(angles);
  _lerpOrbitAngles = true;
  // Both ends are reduced the same way, so a swing from yaw 350 to 10 runs from -10 to 10, not
  // back through 340 degrees.
  const Vec2 start(_orbitAngles.x, ReduceYaw(_orbitAngles.y));
  // Shared, so that the count carries on between calls even if the closure is copied.
  auto elapsed = std::make_shared<float>(0.f);
  LifetimeDisposables.Add(engine::Routine::Start([this, target, start, duration, elapsed, callback] {
    // Tested before the step, so the end angles get a frame of their own before the callback. With
    // 0.5 seconds and 0.2 second frames the factors are 0.4, 0.8 and 1 (1.2 clamped), and the
    // fourth call finishes. A duration of 0 finishes at the first call without moving the angles
    // or dividing by zero.
    if (*elapsed >= duration) {
      _lerpOrbitAngles = false;
      if (callback) callback();
      return false;
    }
    *elapsed += engine::Time::unscaledDeltaTime();
    _orbitAngles = Lerp(start, target, *elapsed / duration);
    return true;
  }));
}

void MCamera::OnInputUpdate() {
  const Vec2 moved = _inputPos - _inputPrevPos;
  // The limit is on the squared length, so it means a movement under 0.00001. It also keeps a zero
  // vector away from normalize below.
  const bool resting = glm::dot(moved, moved) < 1e-10f;
  _inputDelta = moved;
  // Uses up the movement: a pointer that stops gives a zero delta next frame.
  _inputPrevPos = _inputPos;
  if (resting) {
    _inputDotZ = math::Lerp(_inputDotZ, 0.f, _cConfig->inputRotZDampSpeed * engine::Time::deltaTime());
  } else if (engine::Transform* cam = CamT()) {
    _inputDotZ = glm::dot(glm::normalize(Vec3(_inputDelta, 0.f)), cam->forward());
  }
}

void MCamera::UpdateFocusPoint() {
  _previousFocusPoint = _focusPoint;
  const Vec3 target = _focus->position();
  const CameraConfig& c = *_cConfig;
  if (c.focusRadius > 0.f) {
    const float d = glm::length(target - _focusPoint);
    float t = 1.f;
    // `t` is the share of the gap that remains, because the Lerp below runs from the target back
    // to the old point. With focusCentering 0.75 a quarter remains after one second and half after
    // half a second, whatever the frame rate.
    if (d > 0.01f && c.focusCentering > 0.f) t = std::pow(1.f - c.focusCentering, engine::Time::unscaledDeltaTime());
    // Caps the lag at the radius: at distance 4 with radius 1, `t` is at most 0.25, which leaves
    // the point 1 away from the hero.
    if (d > c.focusRadius) t = std::min(t, c.focusRadius / d);
    _focusPoint = Lerp(target, _focusPoint, t);
  } else {
    _focusPoint = target;
  }
}

bool MCamera::ManualRotation() {
  if (!_isBlockControl) return false;
  const CameraConfig& c = *_cConfig;
  // The axes cross over: vertical movement turns the pitch, with its sign reversed, and horizontal
  // movement the yaw.
  const Vec2 input(-(_inputDelta.y * c.inputSensitivity.x), _inputDelta.x * c.inputSensitivity.y);
  // The delta is the pointer's movement over this frame, so multiplying it by this frame's time would
  // turn a drag twice as far at half the frame rate (four times as far at 15 fps as on a 60 fps phone).
  // The turn is taken per 60th of a second instead: at 60 fps this is the frame time itself, and at any
  // other rate the same drag turns the view as far, and the dead zone stays one of drag speed.
  const float dt = std::max(engine::Time::unscaledDeltaTime(), 1e-4f);
  const Vec2 perReferenceFrame = input * (REFERENCE_FRAME_TIME / dt);
  // Either axis leaving the dead zone turns both. At 30 fps an input of 0.15 counts as 0.075 and
  // is ignored, as is the same drag at 60 fps, where each frame brings 0.075. Returning false
  // gives AutomaticRotation its chance.
  if (perReferenceFrame.x >= -0.1f && perReferenceFrame.x <= 0.1f && perReferenceFrame.y >= -0.1f &&
      perReferenceFrame.y <= 0.1f)
    return false;
  _orbitAngles += input * c.rotationSpeed * REFERENCE_FRAME_TIME;
  _lastManualRotationTime = engine::Time::unscaledTime();
  return true;
}

bool MCamera::AutomaticRotation() {
  const CameraConfig& c = *_cConfig;
  if (engine::Time::unscaledTime() - _lastManualRotationTime < c.alignDelay) return false;
  // Measured on the lagging focus point, not on the hero, with world z in the second component as
  // GetAngle expects.
  const Vec2 movement(_focusPoint.x - _previousFocusPoint.x, _focusPoint.z - _previousFocusPoint.z);
  const float movementDeltaSqr = glm::dot(movement, movement);
  // Below 0.01 units in a frame there is no dependable heading, and the division below needs a
  // length above zero.
  if (movementDeltaSqr < 0.0001f) return false;
  const float headingAngle = GetAngle(movement / std::sqrt(movementDeltaSqr));
  const float deltaAbs = std::abs(math::DeltaAngle(_orbitAngles.y, headingAngle));
  // Slow travel turns the camera more slowly: a movement of 0.1 gives 0.01, which is less than a
  // 60 fps frame time of about 0.0167.
  float rotationChange = c.rotationSpeed * std::min(engine::Time::unscaledDeltaTime(), movementDeltaSqr);
  // Eases the turn both near the heading and near its opposite. With a range of 45, differences of
  // 9 and 171 both scale it by 0.2, so a hero running at the camera does not whip it round.
  if (deltaAbs < c.alignSmoothRange)
    rotationChange *= deltaAbs / c.alignSmoothRange;
  else if (180.f - deltaAbs < c.alignSmoothRange)
    rotationChange *= (180.f - deltaAbs) / c.alignSmoothRange;
  _orbitAngles.y = MoveTowardsAngle(_orbitAngles.y, headingAngle, rotationChange);
  return true;
}

void MCamera::ConstrainAngles() {
  const CameraConfig& c = *_cConfig;
  _orbitAngles.x = std::clamp(_orbitAngles.x, c.minVerticalAngle, c.maxVerticalAngle);
  // One step of 360 is enough for a yaw less than a full turn outside the range: -10 becomes 350.
  // A running swing is not disturbed, as it works out each value from its own start and target.
  if (_orbitAngles.y < 0.f)
    _orbitAngles.y += 360.f;
  else if (_orbitAngles.y >= 360.f)
    _orbitAngles.y -= 360.f;
}

void MCamera::FollowUpdate() {
  engine::Transform* focus = _focus.Get();
  engine::Transform* cam = CamT();
  const engine::Camera* regular = _regularCamera.Get();
  if (!focus || !cam || !regular) return;
  const CameraConfig& c = *_cConfig;

  if (engine::Transform* target = _lookAtObject.Get()) {
    const Quat toTarget = math::LookRotation(target->position() - cam->position());
    cam->SetRotation(math::Slerp(cam->rotation(), toTarget, engine::Time::deltaTime() * c.lookAtSpeed));
    // The orbit goes on from where the lock turned the camera: a drag after the lock breaks must not
    // snap the view back to where it was before the lock.
    const Vec3 e = cam->eulerAngles();
    // Euler angles may report a slight upward look as 350; as -10 it stays near the pitch limits,
    // where ConstrainAngles would otherwise clamp 350 to the maximum.
    _orbitAngles = Vec2(e.x > 180.f ? e.x - 360.f : e.x, e.y);
    // The focus point is left where it was, so it catches up with the hero once the lock is gone.
    return;
  }

  UpdateFocusPoint();
  Quat lookRotation;
  // The order matters: a drag that turns the view skips the automatic alignment, and the swing
  // flag only forces the angles to be applied when neither of them turned anything.
  if (ManualRotation() || AutomaticRotation() || _lerpOrbitAngles) {
    ConstrainAngles();
    lookRotation = math::Euler(_orbitAngles.x, _orbitAngles.y, 0.f);
  } else {
    lookRotation = cam->localRotation();
  }

  const Vec3 lookDirection = lookRotation * math::kForward;
  Vec3 lookPosition = _focusPoint - lookDirection * c.distance + math::kUp * c.offsetY;
  const Vec3 rectOffset = lookDirection * regular->nearClipPlane();
  Vec3 rectPosition = lookPosition + rectOffset;
  // The cast starts at the hero, not at the lagging focus point, and ends at the centre of the
  // near plane, the part that must stay clear of walls.
  const Vec3 castFrom = focus->position();
  const Vec3 castLine = rectPosition - castFrom;
  const float castDistance = glm::length(castLine);
  if (castDistance > 1e-6f) {
    const Vec3 castDirection = castLine / castDistance;
    engine::RaycastHit hit;
    if (engine::Physics::BoxCast(castFrom, CameraHalfExtends(), castDirection, hit, lookRotation, castDistance,
                                 c.ObstructionMask())) {
      rectPosition = castFrom + castDirection * hit.distance;
      // The hit distance places the near plane; the camera itself sits one near-clip distance
      // behind it.
      lookPosition = rectPosition - rectOffset;
    }
  }
  cam->SetPositionAndRotation(lookPosition, lookRotation);
}

}  // namespace game

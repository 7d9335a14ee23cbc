#pragma once
// MCamera: the game camera during play. It orbits the hero at a fixed distance: the point it looks at
// follows the hero with a soft lag, drags turn the orbit angles while the hero's input is free, and a
// few seconds after the last drag the camera swings round by itself to look along the hero's travel. A
// box the size of the near plane, cast from the hero towards the camera, pulls the camera in front of
// walls. Two overrides come from the hero's aiming: an aim-lock target the camera turns to without
// moving, and a timed swing to new orbit angles after a perch jump.
//
// Every frame, from InitFocusTarget until the round finishes: the input update (update phase) turns
// the drags into a per-frame pointer delta in viewport units and InputDotZ; the follow update (after
// the updates) places the camera. Rotation speeds use unscaled time; the aim-lock turn and the
// InputDotZ decay use scaled time.

#include <functional>

#include "engine/async/task.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/render/camera.hpp"
#include "framework/core/managers/manager.hpp"
#include "game/configs/camera_config.hpp"

namespace corvane {
class Entity;
class MInput;
}  // namespace corvane

namespace game {

class MGame;
class MWorld;

class MCamera final : public corvane::Manager<MCamera> {
  ENGINE_OBJECT(MCamera, corvane::Manager<MCamera>)

 public:
  // Orbit angles (pitch, yaw) every level starts with.
  static constexpr float START_PITCH = 45.f;
  // The pitch every timed swing ends at, whatever it was asked for.
  static constexpr float SWING_PITCH = 30.f;
  // A drag's turn is measured per this much time, whatever the frame rate (a phone's 60 fps frame).
  static constexpr float REFERENCE_FRAME_TIME = 1.f / 60.f;

  engine::Camera* MainCamera() const { return _mainCamera.Get(); }
  // The camera's transform (taken from the main camera when not known yet).
  engine::Transform* CamT();
  // Pointer movement of the last frame, viewport units.
  const engine::Vec2& InputDelta() const { return _inputDelta; }
  float InputDotZ() const { return _inputDotZ; }
  // An aim-lock target: while set, the camera only turns to look at it.
  engine::Transform* LookAtObject() const { return _lookAtObject.Get(); }
  void SetLookAtObject(engine::Transform* target) { _lookAtObject = engine::Ref<engine::Transform>(target); }
  // Drags turn the camera only while this is true (the negation of the hero's input-blocked flag).
  bool IsBlockControl() const { return _isBlockControl; }
  void SetIsBlockControl(bool on) { _isBlockControl = on; }
  // Half the size of the near-plane rectangle (z = 0): the box that is cast against walls.
  engine::Vec3 CameraHalfExtends() const;

  // The hero entered play: follow it from now on (one follow update at once).
  void InitFocusTarget(corvane::Entity& entity);
  // Swings the orbit angles to (30, the yaw of `angles`) over `duration` unscaled seconds, then calls
  // `callback` (may be empty). A second swing started meanwhile runs beside the first; the first to end
  // lets the camera hold again.
  void LerpOrbitAngles(engine::Vec2 angles, float duration, std::function<void()> callback = {});
  // The pointer's current position becomes the latest drag position (after an aim lock breaks).
  void ForceChangeInputPrevPos();

  const engine::Vec2& OrbitAngles() const { return _orbitAngles; }
  const engine::Vec3& FocusPoint() const { return _focusPoint; }
  bool IsFollowing() const { return !_lateUpdateDisposable.IsEmpty(); }

  // Pitch 30 and the yaw reduced into (-180, 180] (the remainder keeps the dividend's sign first).
  static engine::Vec2 CorrectAnglesToLerp(engine::Vec2 angles);
  // The heading of a unit direction (world x, world z) in degrees: 0 is +z, 90 is +x.
  static float GetAngle(engine::Vec2 direction);

  // Set before the manager is enabled (content does it through the fields).
  void SetConfig(engine::AssetRef<CameraConfig> config) { _cConfig = std::move(config); }
  void SetMainCamera(engine::Camera* camera) { _mainCamera = engine::Ref<engine::Camera>(camera); }
  void SetInputCamera(engine::Camera* camera) { _inputCamera = engine::Ref<engine::Camera>(camera); }
  CameraConfig* Config() const { return _cConfig.get(); }

  void VisitFields(engine::FieldVisitor& v) override;

  // The two per-frame steps, run by the manager's own subscriptions from InitFocusTarget to the end of
  // the round (public for tools that time them). The input step turns the drags into InputDelta and
  // InputDotZ; the follow step (after the updates; not the engine's OnLateUpdate handler) places the
  // camera.
  void OnInputUpdate();
  void FollowUpdate();

 protected:
  engine::Task<> ManagerInitialization() override;
  void OnManagerDisable() override;

 private:
  void UpdateFocusPoint();
  bool ManualRotation();
  bool AutomaticRotation();
  void ConstrainAngles();
  engine::Vec2 ToViewport(const engine::Vec2& screen) const;
  void StopFollowing();

  engine::AssetRef<CameraConfig> _cConfig;
  engine::Ref<engine::Camera> _mainCamera;
  engine::Ref<engine::Camera> _inputCamera;
  MGame* _game = nullptr;
  corvane::MInput* _input = nullptr;
  MWorld* _world = nullptr;
  engine::Ref<engine::Transform> _camT;
  engine::Disposable _lateUpdateDisposable;
  engine::Disposable _inputDisposable;
  bool _isBlockControl = false;
  // A timed swing runs (the first swing to end clears it, even if another still runs).
  bool _lerpOrbitAngles = false;
  engine::Ref<engine::Transform> _focus;
  engine::Ref<engine::Camera> _regularCamera;
  engine::Vec3 _focusPoint{0.f};
  engine::Vec3 _previousFocusPoint{0.f};
  engine::Vec2 _orbitAngles{START_PITCH, 0.f};
  double _lastManualRotationTime = 0.0;
  engine::Vec2 _inputPrevPos{0.f};
  engine::Vec2 _inputPos{0.f};
  engine::Vec2 _inputDelta{0.f};
  engine::Ref<engine::Transform> _lookAtObject;
  float _inputDotZ = 0.f;
};

}  // namespace game

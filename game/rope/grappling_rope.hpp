#pragma once
// A rope drawn from a start transform toward a target point, on the rope template (instantiated per
// rope). Two kinds: a wavy shot rope, whose tip eases toward the target while a damped spring drives a
// sine wave along it (ropeQuality + 1 points), and a straight web of two points with its textures
// stretched by its length and a hit effect at its end (the strands that hold grabbed enemies). Both
// follow their start transform every frame; drawing runs after the updates while the rope is set up.

#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "game/rope/spring.hpp"

namespace game {

class MConfig;

class GrapplingRope final : public engine::Behaviour {
  ENGINE_OBJECT(GrapplingRope, engine::Behaviour)

 public:
  // Sets the rope up from `firePoint` to `grapplingPos`, a straight web when `asSpring`, and starts
  // drawing it with its effects on (they start at the fire point). Also re-aims a rope already drawn.
  void InitRope(engine::Transform* firePoint, const engine::Vec3& grapplingPos, bool asSpring);
  // Moves the hit effect to `pos` and starts those of its particle systems that are not playing.
  void HitFx(const engine::Vec3& pos);
  // Effects off, the rope back to its start, its points cleared; then the rope's object is destroyed.
  void ResetRope();
  void EnableFXs();
  void DisableFXs();

  bool initialized() const { return _initialized; }
  bool asSpring() const { return _asSpring; }
  engine::LineRenderer* line() const { return _lr.Get(); }
  const Spring& spring() const { return _spring; }
  const engine::Vec3& currentGrapplePosition() const { return _currentGrapplePosition; }
  engine::SceneObject* hitEffect() const { return _hitEffectGo.Get(); }
  const std::vector<engine::Ref<engine::ParticleSystem>>& fxs() const { return _fxs; }
  const std::vector<engine::Ref<engine::ParticleSystem>>& hitFxs() const { return _hitFxs; }

  void VisitFields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  // One frame of drawing (see the header comment).
  void DrawRope();
  void UpdateWebEffects(const engine::Vec3& start);

  engine::Ref<engine::SceneObject> _hitEffectGo;
  float _hitOffset = 0.01f;
  float _mainTextureLength = 0.5f;
  float _noiseTextureLength = 0.5f;
  // Main texture scale x, y, noise scale x, y.
  float _length[4] = {1.f, 1.f, 1.f, 1.f};
  std::vector<engine::Ref<engine::ParticleSystem>> _fxs;
  std::vector<engine::Ref<engine::ParticleSystem>> _hitFxs;
  Spring _spring;
  engine::Ref<engine::LineRenderer> _lr;
  engine::Vec3 _currentGrapplePosition{0.f};
  engine::Ref<MConfig> _config;
  engine::Ref<engine::Transform> _startPoint;
  engine::Vec3 _targetPos{0.f};
  bool _initialized = false;
  bool _asSpring = false;
};

}  // namespace game

/*
 * Draws one rope with a LineRenderer, frame by frame, from a moving start transform to a target
 * point. InitRope only stores the request and starts the effects; from then on OnLateUpdate calls
 * DrawRope, which places the points. A line with zero points counts as a fresh rope: DrawRope then
 * puts the tip at the start and kicks the spring. Web ropes branch off to UpdateWebEffects, wavy
 * ones get their points from the spring's value and a sine.
 */
#include "game/rope/grappling_rope.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/time.hpp"
#include "engine/render/material.hpp"
#include "framework/core/managers/managers.hpp"
#include "game/app_managers/m_config.hpp"

namespace game {

using engine::Vec3;
namespace math = engine::math;

namespace {

// The rope's own pi, single precision.
constexpr float kPi = 3.1415927f;

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * math::Clamp01(t); }

}  // namespace

void GrapplingRope::VisitFields(engine::FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("_hitEffectGo", _hitEffectGo);
  v.Field("_hitOffset", _hitOffset);
  v.Field("_mainTextureLength", _mainTextureLength);
  v.Field("_noiseTextureLength", _noiseTextureLength);
  // The visitor takes a Vec4, not a float array, so the four scales pass through a copy that is
  // written back only when loading.
  engine::Vec4 length(_length[0], _length[1], _length[2], _length[3]);
  v.Field("_length", length);
  if (v.IsLoading())
    for (int i = 0; i < 4; ++i) _length[i] = length[i];
}

void GrapplingRope::OnCreate() {
  _lr = engine::Ref<engine::LineRenderer>(gameObject().GetComponent<engine::LineRenderer>());
  _spring = Spring();
  // Rest is 0, which means no wave, so the wobble comes entirely from the start velocity that
  // DrawRope sets.
  _spring.SetTarget(0.f);
  _fxs.clear();
  for (engine::ParticleSystem* ps : gameObject().GetComponentsInChildren<engine::ParticleSystem>(true)) _fxs.emplace_back(ps);
  _hitFxs.clear();
  if (engine::SceneObject* hit = _hitEffectGo.Get())
    for (engine::ParticleSystem* ps : hit->GetComponentsInChildren<engine::ParticleSystem>(true)) _hitFxs.emplace_back(ps);
  // MConfig registers before any level exists, so this completes at once.
  engine::Ref<GrapplingRope> self(this);
  // The Ref is a parameter, not a capture: parameters are copied into the coroutine's frame, while
  // captures would die with this temporary lambda if the await suspends.
  [](engine::Ref<GrapplingRope> rope) -> engine::Task<> {
    MConfig* config = co_await corvane::Managers::ResolveAsync<MConfig>();
    if (GrapplingRope* live = rope.Get()) live->_config = engine::Ref<MConfig>(config);
  }(self).Forget();
}

// Leaves the points, the tip and the spring alone, so a rope re-aimed while drawn keeps its wobble
// and its tip heads for the new target from where it is.
void GrapplingRope::InitRope(engine::Transform* firePoint, const Vec3& grapplingPos, bool asSpring) {
  _startPoint = engine::Ref<engine::Transform>(firePoint);
  _targetPos = grapplingPos;
  _asSpring = asSpring;
  // The effects started with the rope (the hit effect among them) burst where the rope leaves from,
  // not wherever the template left them.
  if (engine::SceneObject* hit = _hitEffectGo.Get(); hit && firePoint) hit->transform().SetPosition(firePoint->position());
  EnableFXs();
  _initialized = true;
}

void GrapplingRope::HitFx(const Vec3& pos) {
  engine::SceneObject* hit = _hitEffectGo.Get();
  if (!hit) return;
  hit->transform().SetPosition(pos);
  for (const auto& ps : _hitFxs)
    if (ps && !ps->isPlaying()) ps->Play();
}

void GrapplingRope::EnableFXs() {
  for (const auto& ps : _fxs)
    if (ps && !ps->isPlaying()) ps->Play();
}

void GrapplingRope::DisableFXs() {
  for (const auto& ps : _fxs)
    if (ps && ps->isPlaying()) ps->Stop();
}

void GrapplingRope::ResetRope() {
  DisableFXs();
  if (engine::Transform* start = _startPoint.Get()) _currentGrapplePosition = start->position();
  _spring.Reset();
  // Zero points is the state that DrawRope takes for a fresh rope.
  if (engine::LineRenderer* lr = _lr.Get(); lr && lr->positionCount() > 0) lr->SetPositionCount(0);
  engine::Engine::Destroy(gameObject());
}

void GrapplingRope::OnLateUpdate() {
  if (_initialized) DrawRope();
}

void GrapplingRope::DrawRope() {
  engine::LineRenderer* lr = _lr.Get();
  engine::Transform* startPoint = _startPoint.Get();
  MConfig* config = _config.Get();
  if (!lr || !startPoint || !config || !config->Core()) return;
  const CoreConfig& c = *config->Core();
  const Vec3 start = startPoint->position();
  const float dt = engine::Time::deltaTime();

  // The kick must come before the spring's Update. With value 0, velocity 10, damper 5 and a step
  // of 0.02, the velocity becomes 9 and the value 0.18; without the kick both would stay 0.
  if (lr->positionCount() == 0) {
    _currentGrapplePosition = start;
    _spring.SetVelocity(c.ropeVelocity);
    lr->SetPositionCount(_asSpring ? 2 : c.ropeQuality + 1);
    if (_asSpring) {
      lr->SetPosition(0, start);
      lr->SetPosition(1, _targetPos);
    }
  }
  _spring.SetDamper(c.ropeDamper);
  _spring.SetStrength(c.ropeStrength);
  _spring.Update(dt);

  // Perpendicular to the rope, in its vertical plane.
  const Vec3 up = math::LookRotation(math::SafeNormalize(_targetPos - start)) * math::kUp;
  // Covers a share of the remaining way, so the tip slows as it nears the target: speed 4 and a
  // step of 0.05 give 0.2, taking a distance of 10 to 8, then 6.4. The clamp in Lerp keeps a long
  // frame from overshooting.
  _currentGrapplePosition = Lerp(_currentGrapplePosition, _targetPos, dt * c.ropeShootSpeed);

  if (_asSpring) {
    UpdateWebEffects(start);
    return;
  }
  const int quality = c.ropeQuality;
  // A rope re-aimed as wavy after it was drawn as a web (or the quality changed) gets its points anew.
  if (lr->positionCount() != quality + 1) lr->SetPositionCount(quality + 1);
  for (int i = 0; i <= quality; ++i) {
    const float delta = quality > 0 ? static_cast<float>(i) / static_cast<float>(quality) : 0.f;
    // The sine is 0 at delta 0, which pins the rope to its start. With a wave count of 2, delta
    // 0.25 gives +1 and 0.75 gives -1; the spring's value then scales and flips the whole wave as
    // it swings.
    const Vec3 offset = up * c.ropeWaveHeight * std::sin(delta * c.ropeWaveCount * kPi) * _spring.Value() *
                        c.ropeAffectCurve.Evaluate(delta);
    lr->SetPosition(i, Lerp(start, _currentGrapplePosition, delta) + offset);
  }
}

void GrapplingRope::UpdateWebEffects(const Vec3& start) {
  // Dereferenced unchecked because DrawRope, the caller, has already returned if the line is gone.
  engine::LineRenderer& lr = *_lr.Get();
  const auto& material = lr.material();
  material->SetTextureScale("_MainTex", {_length[0], _length[1]});
  material->SetTextureScale("_Noise", {_length[2], _length[3]});
  if (lr.positionCount() != 2) lr.SetPositionCount(2);
  lr.SetPosition(0, start);
  lr.SetPosition(1, _targetPos);
  // Off the target point back along the web, so the effect shows in front of what the web holds to.
  if (engine::SceneObject* hit = _hitEffectGo.Get())
    hit->transform().SetPositionAndRotation(_targetPos + math::SafeNormalize(start - _targetPos) * _hitOffset,
                                            math::Identity());
  const float distance = glm::length(start - _targetPos);
  // Scale grows with length, so the texture repeats instead of stretching: 0.5 at distance 6 gives
  // 3. The material takes these values on the next call; the y scales stay as loaded.
  _length[0] = _mainTextureLength * distance;
  _length[2] = _noiseTextureLength * distance;
}

}  // namespace game

/*
 * Simulates particles on the CPU and draws them as one batch of camera-facing quads. Each step
 * ages and moves the living, removes the dead, then emits from bursts and from the continuous
 * rate, so a new particle isn't moved until the following step. Emission depends on the playing
 * and emitting flags, but ageing doesn't, which is how particles die out after Stop. The cap
 * maxParticles holds for both kinds of emission.
 */
#include "engine/render/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/graphics_state.hpp"

namespace engine {

namespace {
// Accepts the two ends in either order; equal ends draw no random number.
float RangeOf(const Vec2& r) { return r.x == r.y ? r.x : Random::Range(std::min(r.x, r.y), std::max(r.x, r.y)); }
constexpr Vec3 kGravity{0.f, -9.81f, 0.f};
}  // namespace

const std::shared_ptr<Material>& ParticleSystem::defaultMaterial() const {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("Particle");
    mat->SetName("Default-Particle");
    return mat;
  }();
  return m;
}

// Has no effect while emission is running. Once it has ended, Play starts a new cycle and keeps
// the particles still alive.
void ParticleSystem::Play() {
  if (playing_ && emitting_) return;
  playing_ = emitting_ = true;
  cycleTime_ = 0.f;
  emitDebt_ = 0.f;
  burstDone_.assign(bursts.size(), false);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) Spawn();
}

void ParticleSystem::Spawn() {
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Vec3 dir(0.f, 0.f, 1.f), offset(0.f);
  switch (shape) {
    case ParticleShape::Point:
      dir = Random::OnUnitSphere();
      break;
    case ParticleShape::Sphere:
      dir = Random::OnUnitSphere();
      // The cube root spreads positions evenly through the volume: a random value of 0.125 lands
      // at half the radius, inside which lies an eighth of the sphere. Without it they would crowd
      // at the centre.
      offset = dir * radius * std::cbrt(Random::Value());
      break;
    case ParticleShape::Cone: {
      // Uniform over the cap of the cone's half-angle around +Z.
      float cosA = std::cos(std::clamp(angle, 0.f, 90.f) * math::kDeg2Rad);
      // Equal steps in z cover equal areas of a sphere, so z is drawn evenly: a 60 degree angle
      // gives 0.5 to 1, and 0 degrees always gives 1, straight ahead.
      float z = cosA + (1.f - cosA) * Random::Value();
      float phi = Random::Range(0.f, 2.f * math::kPi);
      float s = std::sqrt(std::max(0.f, 1.f - z * z));
      dir = Vec3(s * std::cos(phi), s * std::sin(phi), z);
      Vec2 disc = Random::InsideUnitCircle() * radius;
      offset = Vec3(disc, 0.f);
      break;
    }
  }
  Particle p;
  // The floor keeps Draw from dividing by a zero lifetime.
  p.lifetime = std::max(RangeOf(startLifetime), 1e-3f);
  p.age = 0.f;
  p.size = RangeOf(startSize);
  const float speed = RangeOf(startSpeed);
  // World-space particles take the transform at birth and ignore its later movement; local ones
  // follow it, because Draw applies the matrix.
  if (worldSpace) {
    const Transform& t = transform();
    p.position = t.TransformPoint(offset);
    p.velocity = t.TransformDirection(dir) * speed;
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::FireBursts(float dt) {
  // A burst already passed in the current cycle (added after Play) waits for the next one; after a
  // wrap every burst of the new cycle is due again.
  float from = cycleTime_ - 1e-6f;
  float end = cycleTime_ + dt;
  if (!looping) {
    for (std::size_t i = 0; i < bursts.size(); ++i)
      if (!burstDone_[i] && bursts[i].time <= end && bursts[i].time >= from) {
        Emit(bursts[i].count);
        burstDone_[i] = true;
      }
    cycleTime_ = end;
    if (cycleTime_ >= duration) emitting_ = false;
    return;
  }
  const float cycle = std::max(duration, 1e-3f);
  // A frame spanning very many cycles fires the bursts of its last two only: the skipped ones would
  // all be born in this frame anyway, and the particle count is capped.
  constexpr float kMaxCycles = 64.f;
  // Folds the time into the second cycle, so that the loop below runs one whole cycle and the
  // remainder: with a cycle of 1, an end of 100.25 becomes 1.25.
  if (end - cycle * kMaxCycles > 0.f) {
    end = cycle + std::fmod(end, cycle);
    from = -1e30f;
    burstDone_.assign(bursts.size(), false);
  }
  // One turn per cycle touched. With a cycle of 1, going from 0.9 by 0.3 first fires what is due
  // up to 1, then wraps and fires what is due up to 0.2. Landing exactly on the cycle's end wraps
  // too, so bursts at time 0 fire at once.
  for (;;) {
    const float upTo = std::min(end, cycle);
    for (std::size_t i = 0; i < bursts.size(); ++i)
      if (!burstDone_[i] && bursts[i].time <= upTo && bursts[i].time >= from) {
        Emit(bursts[i].count);
        burstDone_[i] = true;
      }
    if (end < cycle) break;
    end -= cycle;
    from = -1e30f;
    burstDone_.assign(bursts.size(), false);
  }
  cycleTime_ = end;
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0.f) dt = 0.f;
  // Age and move the living.
  const Vec3 g = kGravity * gravityModifier;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Removing the dead before emitting makes room under maxParticles.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  if (playing_ && emitting_) {
    // Bursts edited after Play count from the current cycle.
    if (burstDone_.size() != bursts.size()) burstDone_.assign(bursts.size(), false);
    FireBursts(dt);
    // Carries the fraction of a particle over to later steps: 10 per second at 0.05 s adds 0.5, so
    // one spawns every second step. The debt is also paid when Spawn refuses at the cap, so no
    // backlog bursts out later.
    emitDebt_ += rateOverTime * dt;
    while (emitDebt_ >= 1.f) {
      Spawn();
      emitDebt_ -= 1.f;
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnStart() {
  // At the first frame rather than at enabling, so that code building a system sets it up first.
  if (playOnAwake) Play();
}

void ParticleSystem::OnUpdate() { Simulate(Time::deltaTime()); }

void ParticleSystem::Draw(GraphicsState& state) {
  if (particles_.empty()) return;
  geometry_.Clear();
  const Vec3 right = state.pass().cameraRight, up = state.pass().cameraUp;
  const Mat4 model = worldSpace ? Mat4(1.f) : transform().localToWorldMatrix();
  for (const auto& p : particles_) {
    const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    const Color c = startColor + (endColor - startColor) * t;
    // Size 0.2 with an end multiplier of 3 has, halfway through life, a half size of 0.5 * 0.2 * 2
    // = 0.2.
    const float half = 0.5f * p.size * (1.f + (endSizeMultiplier - 1.f) * t);
    const Vec3 r = right * half, u = up * half;
    geometry_.AddQuad({p.position - r - u, Vec2(0, 0), c}, {p.position - r + u, Vec2(0, 1), c},
                      {p.position + r + u, Vec2(1, 1), c}, {p.position + r - u, Vec2(1, 0), c});
  }
  const Material& mat = drawMaterial();
  const ShaderProgram& prog = state.UseProgram(BuiltinProgram::Colored);
  state.ApplyMaterial(mat, BuiltinProgram::Colored);
  state.SetBlend(mat.blendMode());
  // The quads aren't sorted among themselves, so writing depth would let a nearer one cut out
  // those drawn after it.
  state.SetDepth(true, false);
  state.SetCull(CullMode::None);
  prog.Set(Uniform::Model, model);
  geometry_.Upload();
  geometry_.DrawAll();
  // Puts the identity back, since the program keeps the matrix for whatever draws with it next.
  prog.Set(Uniform::Model, Mat4(1.f));
  ++state.drawCalls;
}

void ParticleSystem::VisitFields(FieldVisitor& v) {
  Renderer::VisitFields(v);
  v.Field("duration", duration);
  v.Field("looping", looping);
  v.Field("playOnAwake", playOnAwake);
  v.Field("startLifetime", startLifetime);
  v.Field("startSpeed", startSpeed);
  v.Field("startSize", startSize);
  v.Field("startColor", startColor);
  v.Field("endColor", endColor);
  v.Field("endSizeMultiplier", endSizeMultiplier);
  v.Field("gravityModifier", gravityModifier);
  v.Field("rateOverTime", rateOverTime);
  v.Field("bursts", bursts);
  v.Field("shape", shape);
  v.Field("radius", radius);
  v.Field("angle", angle);
  v.Field("maxParticles", maxParticles);
  v.Field("worldSpace", worldSpace);
}

}  // namespace engine

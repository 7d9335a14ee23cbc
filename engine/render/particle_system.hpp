#pragma once
// Particles: emitted continuously (rate per second) and in bursts (at times of each cycle), moving with a
// start speed under gravity, fading from the start to the end colour and scaling by the size multiplier
// over their life; drawn as camera-facing quads with the material's texture (a soft dot by default).
//
// Play starts a cycle of `duration` seconds (repeated when looping); Stop ends emission and lets the
// living particles die out; isPlaying reads true from Play until Stop, or until a non-looping system has
// finished its cycle and its last particle died. Simulated in the update with scaled time; playOnAwake
// starts it before its first update.

#include <vector>

#include "engine/render/dynamic_geometry.hpp"
#include "engine/render/renderer.hpp"

namespace engine {

ENGINE_ENUM(ParticleShape, Point, Sphere, Cone)

struct ParticleBurst {
  float time = 0.f;
  int count = 10;
  void VisitFields(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("count", count);
  }
};

class ParticleSystem : public Renderer {
  ENGINE_OBJECT(ParticleSystem, Renderer)

 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
    float size;
  };

  void Play();
  // clear: also remove living particles at once.
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  // Emits n particles now (even when stopped).
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Advances the simulation (the update calls this with the frame's scaled time).
  void Simulate(float dt);

  // Settings (serialised under the same names).
  float duration = 1.f;
  bool looping = true;
  bool playOnAwake = true;
  Vec2 startLifetime{1.f, 1.f};  // min, max seconds
  Vec2 startSpeed{2.f, 2.f};
  Vec2 startSize{0.2f, 0.2f};
  Color startColor{1.f};
  Color endColor{1.f, 1.f, 1.f, 0.f};
  float endSizeMultiplier = 1.f;
  float gravityModifier = 0.f;
  float rateOverTime = 10.f;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape = ParticleShape::Cone;
  float radius = 0.1f;
  float angle = 25.f;  // cone half-angle, degrees, around +Z
  int maxParticles = 1000;
  bool worldSpace = true;

  void OnStart() override;
  void OnUpdate() override;
  void Draw(GraphicsState& state) override;
  void VisitFields(FieldVisitor& v) override;

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;

 private:
  void Spawn();
  // Advances the cycle by dt, emitting each burst whose time it passes (once per cycle).
  void FireBursts(float dt);
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0.f;
  float emitDebt_ = 0.f;
  std::vector<bool> burstDone_;
  DynamicGeometry geometry_;
};

}  // namespace engine

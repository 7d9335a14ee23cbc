#pragma once
// A damped spring on one float: each Update moves the value toward the target with the velocity the
// strength and the damper give it. The rope's wobble: kicked once by a start velocity, it swings back
// to rest at the target.

namespace game {

class Spring {
 public:
  float Value() const { return _value; }
  void Update(float deltaTime);
  // Velocity and value back to 0.
  void Reset() {
    _velocity = 0.f;
    _value = 0.f;
  }
  void SetTarget(float target) { _target = target; }
  void SetDamper(float damper) { _damper = damper; }
  void SetStrength(float strength) { _strength = strength; }
  void SetVelocity(float velocity) { _velocity = velocity; }
  float Velocity() const { return _velocity; }

 private:
  float _strength = 0.f;
  float _damper = 0.f;
  float _target = 0.f;
  float _velocity = 0.f;
  float _value = 0.f;
};

}  // namespace game

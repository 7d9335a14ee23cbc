#include "game/rope/spring.hpp"

#include <cmath>

namespace game {

void Spring::Update(float deltaTime) {
  const float diff = _target - _value;
  // A value on target still pushes one way: the sign of zero counts as +1.
  const float direction = diff < 0.f ? -1.f : 1.f;
  const float force = direction * std::abs(diff) * _strength;
  _velocity += (force - _velocity * _damper) * deltaTime;
  _value += _velocity * deltaTime;
}

}  // namespace game

/*
 * Rotation, angle and smoothing helpers that take and return degrees, converting to radians only
 * around the glm and cmath calls. They keep no state; SmoothDamp carries its velocity in the
 * caller's variable between calls. Many guard degenerate input, such as zero vectors, before
 * dividing, mostly through SafeNormalize or an epsilon test.
 */
#include "engine/core/math.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace engine::math {

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, SafeNormalize(axis));
}

Quat Euler(const Vec3& d) {
  // Roll (z) first, then pitch (x), then yaw (y): q = qy * qx * qz.
  return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

namespace {
float Wrap360(float deg) {
  // fmod keeps the sign, so -90 becomes 270. Results within 1e-4 of 360 become 0, so rounding
  // noise just below zero does not read as almost a full turn.
  float r = std::fmod(deg, 360.f);
  if (r < 0.f) r += 360.f;
  if (r >= 360.f - 1e-4f) r = 0.f;
  return r;
}
}  // namespace

Vec3 EulerAngles(const Quat& q) {
  // Decomposes R = Ry * Rx * Rz; glm matrices are column-major, so R(row, col) = m[col][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // In this order of rotations the element is -sin(pitch); the clamp keeps rounding from pushing
  // asin out of its domain.
  float r12 = m[2][1];
  float sx = std::clamp(-r12, -1.f, 1.f);
  float x = std::asin(sx);
  float y, z;
  // Both atan2 calls rely on cos(pitch) being clearly above zero. Past about 89.7 degrees their
  // arguments shrink to noise, so the other branch reads yaw from the first column.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: roll folds into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Vec3 SafeNormalize(const Vec3& v) {
  float len = glm::length(v);
  return len > kEpsilon ? v / len : Vec3(0.f);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 z = SafeNormalize(forward);
  if (glm::length(z) < kEpsilon) return Identity();
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < kEpsilon) {
    // Forward parallel to up: pick any perpendicular right.
    x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kRight, z);
  }
  x = glm::normalize(x);
  // Recomputed from z and x, so up is only a hint and the three columns form the pure rotation
  // that quat_cast needs.
  Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = SafeNormalize(from), b = SafeNormalize(to);
  if (glm::length(a) < kEpsilon || glm::length(b) < kEpsilon) return Identity();
  return glm::rotation(a, b);
}

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the abs; the min keeps acos in its domain.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
  // acos is imprecise near 1, so angles below roughly 0.16 degrees count as 0, and RotateTowards
  // then snaps to its target.
  return d > 1.f - 1e-6f ? 0.f : 2.f * std::acos(d) * kRad2Deg;
}

float Angle(const Vec3& a, const Vec3& b) {
  float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
  if (denom < 1e-15f) return 0.f;
  return std::acos(std::clamp(glm::dot(a, b) / denom, -1.f, 1.f)) * kRad2Deg;
}

float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
  float angle = Angle(a, b);
  // From forward to right around up the cross product points up, giving +90; swapping the vectors
  // gives -90.
  float sign = glm::dot(axis, glm::cross(a, b)) < 0.f ? -1.f : 1.f;
  return angle * sign;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-5f) return to;
  // With 90 degrees to go and a step of 30, t is 1/3; the min prevents overshooting.
  return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len < kEpsilon) return target;
  return current + d / len * maxDelta;
}

// floor, unlike fmod, wraps negatives upwards: Repeat(-30, 360) is 330.
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.f, length); }

float DeltaAngle(float current, float target) {
  // Takes the shorter way round: 350 to 10 gives 20, 10 to 350 gives 340 and so -20. Exactly half
  // a turn stays +180.
  float d = Repeat(target - current, 360.f);
  return d > 180.f ? d - 360.f : d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // Critically damped spring approximation (Game Programming Gems 4, 1.10).
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.f / smoothTime;
  float x = omega * deltaTime;
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  // The clamp below may move target closer to current, so the overshoot test needs the real one.
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True once the output reaches or passes the real target; it then lands there exactly and the
  // velocity drops to 0.
  if ((original - current > 0.f) == (output > original)) {
    output = original;
    velocity = deltaTime > 0.f ? (output - original) / deltaTime : 0.f;
  }
  return output;
}

Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
  Vec3 out;
  // Each axis is damped alone, so maxSpeed limits each component, not the vector's length.
  for (int i = 0; i < 3; ++i) out[i] = SmoothDamp(current[i], target[i], velocity[i], smoothTime, deltaTime, maxSpeed);
  return out;
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  float sq = glm::dot(normal, normal);
  if (sq < 1e-12f) return v;
  // Dividing by the squared length lets the normal have any length.
  return v - normal * (glm::dot(v, normal) / sq);
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
  float len = glm::length(v);
  return len > maxLength && len > 0.f ? v * (maxLength / len) : v;
}

}  // namespace engine::math

#pragma once
// Vector maths on glm, with the world's conventions: left-handed, X right, Y up, Z forward, degrees.
// Euler angles (x pitch, y yaw, z roll) apply roll first, then pitch, then yaw.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in 0..1

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;
inline constexpr float kEpsilon = 1e-6f;

inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

inline Quat Identity() { return Quat(1.f, 0.f, 0.f, 0.f); }
Quat Euler(const Vec3& degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
// Degrees, each in [0, 360).
Vec3 EulerAngles(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Turns +Z onto forward with up as the up hint; identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat FromToRotation(const Vec3& from, const Vec3& to);
// Unsigned angle in degrees between two rotations / two vectors.
float Angle(const Quat& a, const Quat& b);
float Angle(const Vec3& a, const Vec3& b);
// Signed angle in degrees from a to b around axis.
float SignedAngle(const Vec3& a, const Vec3& b, const Vec3& axis);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat Slerp(const Quat& a, const Quat& b, float t);

float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float Repeat(float t, float length);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
Vec3 SmoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = 1e30f);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
// Normalised, or zero for a (near) zero vector.
Vec3 SafeNormalize(const Vec3& v);

}  // namespace math
}  // namespace engine

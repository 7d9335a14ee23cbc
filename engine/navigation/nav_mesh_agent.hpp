#pragma once
// An agent that walks its object over the current navigation mesh (a DetourCrowd agent: paths, steering,
// avoidance of other agents). While enabled on an active object it is placed on the mesh at its
// transform's position; it then owns that position (moving the transform by hand warps the agent there).
//
// SetDestination snaps the target onto the mesh; a target off the mesh, or on a part of it the agent
// cannot reach, becomes the nearest reachable point, with a warning line. With autoBraking the agent
// slows down so as to stop at stoppingDistance from the target; without it, it stops there at full speed
// and brakes only by its acceleration.

#include "engine/core/behaviour.hpp"
#include "engine/core/math.hpp"

namespace engine {

class NavigationWorld;

class NavMeshAgent final : public Behaviour {
  ENGINE_OBJECT(NavMeshAgent, Behaviour)

 public:
  NavMeshAgent() = default;
  ~NavMeshAgent() override;

  // False (with an error line) when the agent is not on a mesh or the target is nowhere near one.
  bool SetDestination(const Vec3& target);
  // The target the agent walks to, on the mesh.
  const Vec3& destination() const { return destination_; }
  bool hasPath() const { return hasDestination_; }
  // Along the path; 0 without a destination.
  float remainingDistance() const;
  Vec3 velocity() const;
  // Moves the agent to the mesh point nearest `position` at once; false when there is none.
  bool Warp(const Vec3& position);
  // Clears the destination; the agent brakes to a halt.
  void ResetPath();
  // On the mesh now.
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }

  float speed() const { return speed_; }
  void SetSpeed(float v) { speed_ = v; }
  float acceleration() const { return acceleration_; }
  void SetAcceleration(float a) { acceleration_ = a; }
  // Degrees per second the object turns toward its direction of travel.
  float angularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float w) { angularSpeed_ = w; }
  float stoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float d) { stoppingDistance_ = d; }
  bool autoBraking() const { return autoBraking_; }
  void SetAutoBraking(bool on) { autoBraking_ = on; }
  // Stopped agents keep their destination and stand still until released.
  bool isStopped() const { return isStopped_; }
  void SetIsStopped(bool stopped);
  float radius() const { return radius_; }
  void SetRadius(float r);
  float height() const { return height_; }
  void SetHeight(float h);
  // Height of the object's origin above the mesh.
  float baseOffset() const { return baseOffset_; }
  void SetBaseOffset(float o) { baseOffset_ = o; }

  void VisitFields(FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationWorld;
  // Onto the current mesh at `position`; false when it is off the mesh.
  bool Place(const Vec3& position, bool warnIfOff);
  void Unplace();
  void RequestTarget();
  void BeforeCrowdUpdate();
  void AfterCrowdUpdate(float dt);

  float speed_ = 3.5f;
  float acceleration_ = 8.f;
  float angularSpeed_ = 120.f;
  float stoppingDistance_ = 0.f;
  bool autoBraking_ = true;
  bool isStopped_ = false;
  float radius_ = 0.5f;
  float height_ = 2.f;
  float baseOffset_ = 0.f;

  int crowdIndex_ = -1;
  bool registered_ = false;
  bool hasDestination_ = false;
  bool arrived_ = false;
  Vec3 destination_{0.f};
  Vec3 writtenPosition_{0.f};
  float pathRemaining_ = 0.f;  // as of the last crowd update (braking reads it before the next)
};

}  // namespace engine

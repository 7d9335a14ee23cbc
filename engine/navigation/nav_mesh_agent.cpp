/*
 * Moves a scene object with a DetourCrowd agent and copies the simulated position back to its
 * transform. Place takes a crowd slot and keeps it in crowdIndex_, where -1 means off the mesh;
 * the methods that drive the crowd test it first. SetDestination settles on a reachable point and
 * requests it from the crowd. BeforeCrowdUpdate then carries hand moves and changed settings into
 * the crowd, and AfterCrowdUpdate brings position, heading and arrival back out. The two
 * communicate through writtenPosition_ and pathRemaining_, so they must run on either side of each
 * crowd step.
 */
#include "engine/navigation/nav_mesh_agent.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/navigation_internal.hpp"
#include "engine/navigation/navigation_world.hpp"

namespace engine {

namespace {

constexpr float kOffMeshTolerance = 0.1f;  // horizontal metres between a target and its point on the mesh
constexpr float kFarSearch = 50.f;         // how far a target off the mesh looks for the mesh
constexpr int kMaxPath = 256;

// For log lines only. snprintf cuts the text to the buffer if the coordinates are huge.
std::string Format(const Vec3& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return buf;
}

// Leaves height out: (0, 0, 0) and (3, 5, 4) are 5 apart.
float Horizontal(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }

}  // namespace

// Uses TryGet because the world may already be gone when objects are torn down. OnDisable may have
// removed the agent before this.
NavMeshAgent::~NavMeshAgent() {
  if (NavigationWorld* w = NavigationWorld::TryGet()) w->RemoveAgent(*this);
}

void NavMeshAgent::OnEnable() { NavigationWorld::Get().AddAgent(*this); }

void NavMeshAgent::OnDisable() {
  if (NavigationWorld* w = NavigationWorld::TryGet()) w->RemoveAgent(*this);
}

// Passes the new size to the crowd at once, where speed and acceleration wait for the next update.
// As it goes through BeforeCrowdUpdate, a pending hand move is applied as well.
void NavMeshAgent::SetRadius(float r) {
  radius_ = r;
  BeforeCrowdUpdate();
}

void NavMeshAgent::SetHeight(float h) {
  height_ = h;
  BeforeCrowdUpdate();
}

// Gives up the old slot before looking for the new spot, so every false return leaves the agent
// off the mesh. The new slot starts at rest, and an unfinished walk is requested again at the end.
bool NavMeshAgent::Place(const Vec3& position, bool warnIfOff) {
  Unplace();
  NavigationWorld* w = NavigationWorld::TryGet();
  NavMesh* mesh = w ? w->mesh() : nullptr;
  dtCrowd* crowd = w ? w->crowd() : nullptr;
  if (!mesh || !crowd) return false;
  NavMesh::Impl& m = mesh->impl();
  // Searches at least 1 m each way so that small agents still find the floor: a radius of 0.5
  // gives 1 m, a radius of 2 gives 4 m.
  const float extents[3] = {std::max(1.f, radius_ * 2.f), std::max(1.f, height_), std::max(1.f, radius_ * 2.f)};
  dtPolyRef ref = 0;
  float nearest[3];
  m.query->findNearestPoly(&position.x, extents, &m.filter, &ref, nearest);
  if (!ref) {
    if (warnIfOff)
      Log::Warning("NavMeshAgent '" + gameObject().GetName() + "': " + Format(position) +
                       " is not close enough to the navigation mesh; the agent stays off it",
                   &gameObject());
    return false;
  }
  dtCrowdAgentParams params{};
  params.radius = radius_;
  params.height = height_;
  params.maxAcceleration = acceleration_;
  params.maxSpeed = speed_;
  // Both ranges grow with the agent. A radius of 0.5 looks for neighbours and walls within 6 m and
  // for path shortcuts within 15 m.
  params.collisionQueryRange = radius_ * 12.f;
  params.pathOptimizationRange = radius_ * 30.f;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  params.obstacleAvoidanceType = 0;
  // Has effect only together with DT_CROWD_SEPARATION above.
  params.separationWeight = 2.f;
  crowdIndex_ = crowd->addAgent(nearest, &params);
  if (crowdIndex_ < 0) {
    Log::Error("NavMeshAgent '" + gameObject().GetName() + "': the crowd is full", &gameObject());
    return false;
  }
  Transform& t = transform();
  t.SetPosition(ToVec(nearest) + Vec3(0.f, baseOffset_, 0.f));
  // Read back from the transform, so that rounding inside it is not later taken for a hand move.
  writtenPosition_ = t.position();
  // A straight-line estimate for braking, used until AfterCrowdUpdate measures along the path.
  pathRemaining_ = glm::length(destination_ - ToVec(nearest));
  if (hasDestination_ && !arrived_) RequestTarget();
  return true;
}

// Does nothing when called twice. The index is cleared even if the crowd is gone, because slots
// are reused and an old index could address another agent.
void NavMeshAgent::Unplace() {
  if (crowdIndex_ < 0) return;
  if (NavigationWorld* w = NavigationWorld::TryGet())
    if (dtCrowd* c = w->crowd()) c->removeAgent(crowdIndex_);
  crowdIndex_ = -1;
}

// Sends the stored destination to the crowd again after a new placement or a release from stop.
// The polygon is looked up anew because a reference is valid only for the mesh it came from.
void NavMeshAgent::RequestTarget() {
  dtCrowd* crowd = NavigationWorld::Get().crowd();
  NavMesh* mesh = NavigationWorld::Get().mesh();
  if (!crowd || !mesh || crowdIndex_ < 0) return;
  NavMesh::Impl& m = mesh->impl();
  const float extents[3] = {radius_ * 2.f, height_, radius_ * 2.f};
  dtPolyRef ref = 0;
  float nearest[3];
  m.query->findNearestPoly(&destination_.x, extents, &m.filter, &ref, nearest);
  if (!ref) return;
  // A request for zero velocity replaces the crowd's target, so the agent brakes while
  // destination_ keeps the goal for later.
  if (isStopped_) {
    const float zero[3] = {0.f, 0.f, 0.f};
    crowd->requestMoveVelocity(crowdIndex_, zero);
  } else {
    crowd->requestMoveTarget(crowdIndex_, ref, nearest);
  }
}

// The destination fields are written only after all checks have passed, so a false return leaves
// the previous walk going.
bool NavMeshAgent::SetDestination(const Vec3& target) {
  NavigationWorld* w = NavigationWorld::TryGet();
  NavMesh* mesh = w ? w->mesh() : nullptr;
  if (!isActiveAndEnabled() || crowdIndex_ < 0 || !mesh) {
    Log::Error("NavMeshAgent '" + gameObject().GetName() +
                   "': SetDestination needs an enabled agent placed on a navigation mesh",
               &gameObject());
    return false;
  }
  NavMesh::Impl& m = mesh->impl();
  const dtCrowdAgent* ag = w->crowd()->getAgent(crowdIndex_);
  // The target on the mesh: close by first, then anywhere within the far search.
  dtPolyRef endRef = 0;
  float end[3];
  const float nearExtents[3] = {radius_ * 2.f, height_, radius_ * 2.f};
  // The small box comes first, so a target on the mesh is settled without searching the far larger
  // volume.
  m.query->findNearestPoly(&target.x, nearExtents, &m.filter, &endRef, end);
  if (!endRef) {
    const float farExtents[3] = {kFarSearch, kFarSearch, kFarSearch};
    m.query->findNearestPoly(&target.x, farExtents, &m.filter, &endRef, end);
  }
  if (!endRef) {
    Log::Error("NavMeshAgent '" + gameObject().GetName() + "': destination " + Format(target) +
                   " is nowhere near the navigation mesh",
               &gameObject());
    return false;
  }
  // Reachable from where the agent stands? A partial path ends at the nearest point it can reach.
  dtPolyRef startRef = ag->corridor.getFirstPoly();
  dtPolyRef path[kMaxPath];
  int count = 0;
  dtStatus status = m.query->findPath(startRef, endRef, ag->npos, end, &m.filter, path, &count, kMaxPath);
  // A search that cannot reach the end still succeeds, so only the last polygon shows whether the
  // path is partial.
  if (dtStatusSucceed(status) && count > 0 && path[count - 1] != endRef) {
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(path[count - 1], &target.x, closest, nullptr))) {
      // The point and its polygon change together, because the crowd expects the target position
      // to lie on the polygon passed with it.
      std::copy(closest, closest + 3, end);
      endRef = path[count - 1];
    }
  }
  Vec3 reachable = ToVec(end);
  // Height is ignored, so a target 1 m above the floor gives no warning.
  if (Horizontal(reachable, target) > kOffMeshTolerance)
    Log::Warning("NavMeshAgent '" + gameObject().GetName() + "': destination " + Format(target) +
                     " is off the navigation mesh; going to the nearest reachable point " + Format(reachable),
                 &gameObject());
  destination_ = reachable;
  hasDestination_ = true;
  arrived_ = false;
  pathRemaining_ = glm::length(reachable - ToVec(ag->npos));  // until the crowd has a path
  // A stopped agent accepts the new destination but does not set off until SetIsStopped(false)
  // requests it.
  if (isStopped_) {
    const float zero[3] = {0.f, 0.f, 0.f};
    w->crowd()->requestMoveVelocity(crowdIndex_, zero);
  } else {
    w->crowd()->requestMoveTarget(crowdIndex_, endRef, end);
  }
  return true;
}

// Leaves isStopped_ and the old destination_ value alone; hasDestination_ alone decides whether
// that value counts.
void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  arrived_ = false;
  if (crowdIndex_ >= 0)
    if (dtCrowd* c = NavigationWorld::Get().crowd()) c->resetMoveTarget(crowdIndex_);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
  if (stopped == isStopped_) return;
  isStopped_ = stopped;
  // The flag is already stored, so an agent off the mesh obeys it once Place or SetDestination
  // makes the next request.
  if (crowdIndex_ < 0) return;
  dtCrowd* c = NavigationWorld::Get().crowd();
  if (stopped) {
    const float zero[3] = {0.f, 0.f, 0.f};
    c->requestMoveVelocity(crowdIndex_, zero);
  } else if (hasDestination_ && !arrived_) {
    RequestTarget();
  } else {
    // With nowhere to go, the zero velocity request is dropped and the agent is left without a
    // target.
    c->resetMoveTarget(crowdIndex_);
  }
}

// Keeps an unfinished destination and walks on to it from the new spot. A failed warp takes the
// agent off the mesh, since Place gives up its slot first.
bool NavMeshAgent::Warp(const Vec3& position) {
  if (!registered_) return false;
  return Place(position, true);
}

// Adds up the legs through the known corners. From (0, 0, 0) by (3, 0, 0) to (3, 0, 4) is 3 + 4 =
// 7; if that last corner is not the path's end and the destination is (3, 0, 10), a straight 6 is
// added, giving 13.
float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0.f;
  NavigationWorld* w = NavigationWorld::TryGet();
  dtCrowd* crowd = w ? w->crowd() : nullptr;
  Vec3 pos = transform().position() - Vec3(0.f, baseOffset_, 0.f);
  if (!crowd || crowdIndex_ < 0) return glm::length(destination_ - pos);
  const dtCrowdAgent* ag = crowd->getAgent(crowdIndex_);
  pos = ToVec(ag->npos);
  // There are no corners before the crowd has a path, and after arrival it no longer refreshes
  // them, so both cases measure straight.
  if (arrived_ || ag->ncorners == 0) return glm::length(destination_ - pos);
  // Along the corners the crowd steers by; past the last one known, straight on to the target.
  float total = 0.f;
  Vec3 at = pos;
  for (int i = 0; i < ag->ncorners; ++i) {
    Vec3 c = ToVec(&ag->cornerVerts[i * 3]);
    total += glm::length(c - at);
    at = c;
  }
  if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) total += glm::length(destination_ - at);
  return total;
}

// The velocity the agent really has after avoidance and acceleration limits, not the one it wants.
Vec3 NavMeshAgent::velocity() const {
  NavigationWorld* w = NavigationWorld::TryGet();
  dtCrowd* crowd = w ? w->crowd() : nullptr;
  if (!crowd || crowdIndex_ < 0) return Vec3(0.f);
  return ToVec(crowd->getAgent(crowdIndex_)->vel);
}

void NavMeshAgent::BeforeCrowdUpdate() {
  if (crowdIndex_ < 0) return;
  dtCrowd* crowd = NavigationWorld::Get().crowd();
  if (!crowd) return;
  Transform& t = transform();
  // Moved by hand since the crowd last placed it: the agent goes there. (Turning it is not moving it.)
  if (glm::length(t.position() - writtenPosition_) > 1e-4f) {
    // The mesh point lies baseOffset_ below the object's origin. If the new spot is off the mesh
    // the agent loses its slot and there is nothing left to update.
    Place(t.position() - Vec3(0.f, baseOffset_, 0.f), true);
    if (crowdIndex_ < 0) return;
  }
  // Fetched only now because Place may have moved the agent to another slot.
  const dtCrowdAgent* ag = crowd->getAgent(crowdIndex_);
  float maxSpeed = speed_;
  if (autoBraking_ && hasDestination_ && !arrived_) {
    // The fastest speed from which the acceleration still stops the agent at the stopping distance.
    float left = std::max(0.f, pathRemaining_ - stoppingDistance_);
    // From v * v = 2 * a * d. With an acceleration of 8 and 0.25 m left the limit is sqrt(4) = 2
    // m/s; at a speed of 3.5 braking begins about 0.77 m before the stopping distance.
    maxSpeed = std::min(speed_, std::sqrt(2.f * acceleration_ * left));
  }
  const dtCrowdAgentParams& now = ag->params;
  if (now.radius == radius_ && now.height == height_ && now.maxAcceleration == acceleration_ &&
      now.maxSpeed == maxSpeed)
    return;
  // Starts from the current parameters to keep the flags, ranges and weights that Place chose.
  dtCrowdAgentParams params = now;
  params.radius = radius_;
  params.height = height_;
  params.maxAcceleration = acceleration_;
  params.maxSpeed = maxSpeed;
  crowd->updateAgentParameters(crowdIndex_, &params);
}

void NavMeshAgent::AfterCrowdUpdate(float dt) {
  if (crowdIndex_ < 0) return;
  dtCrowd* crowd = NavigationWorld::Get().crowd();
  const dtCrowdAgent* ag = crowd->getAgent(crowdIndex_);
  Transform& t = transform();
  Vec3 pos = ToVec(ag->npos);
  Vec3 vel = ToVec(ag->vel);
  // Without the vertical part the object stays upright on slopes.
  Vec3 flat(vel.x, 0.f, vel.z);
  Quat rotation = t.rotation();
  // Below 0.1 m/s the direction is too unsteady to face, and at zero there is none. An
  // angularSpeed_ of 0 leaves the rotation to others; at 120 a step of 0.02 s turns at most 2.4
  // degrees.
  if (angularSpeed_ > 0.f && glm::length(flat) > 0.1f)
    rotation = math::RotateTowards(rotation, math::LookRotation(flat, math::kUp), angularSpeed_ * dt);
  t.SetPositionAndRotation(pos + Vec3(0.f, baseOffset_, 0.f), rotation);
  // BeforeCrowdUpdate compares against this, so without it the crowd's own movement would look
  // like a hand move.
  writtenPosition_ = t.position();
  pathRemaining_ = remainingDistance();
  // The floor of 0.01 lets an agent with a stopping distance of 0 arrive, as it would seldom land
  // exactly on the point.
  if (hasDestination_ && !arrived_ && pathRemaining_ <= std::max(stoppingDistance_, 0.01f)) {
    // Arrived: the crowd stops steering; the agent coasts to a halt by its acceleration.
    arrived_ = true;
    // hasDestination_ stays true, so hasPath() still holds after arrival, while arrived_ keeps
    // Place from requesting the target again.
    crowd->resetMoveTarget(crowdIndex_);
  }
}

// Covers the settings only; the crowd slot, the destination and isStopped_ are run-time state and
// are left out.
void NavMeshAgent::VisitFields(FieldVisitor& v) {
  Behaviour::VisitFields(v);
  v.Field("speed", speed_);
  v.Field("acceleration", acceleration_);
  v.Field("angularSpeed", angularSpeed_);
  v.Field("stoppingDistance", stoppingDistance_);
  v.Field("autoBraking", autoBraking_);
  v.Field("radius", radius_);
  v.Field("height", height_);
  v.Field("baseOffset", baseOffset_);
}

}  // namespace engine

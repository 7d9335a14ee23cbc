#include "game/autoplay/guard_view.hpp"

#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/components/c_character_ragdoll.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_control.hpp"

namespace game {

using engine::Vec3;

namespace {

// Nearer than this (metres) a guard has reached the point it heads for.
constexpr float ARRIVED = 0.1f;
// Where the head is above the root when a guard has no ragdoll head (a man's height).
constexpr float HEAD_HEIGHT = 1.6f;

Vec3 Flat(Vec3 v) {
  v.y = 0.f;
  const float length = glm::length(v);
  return length > 1e-5f ? v / length : Vec3(0.f);
}

// Turns a horizontal offset from facing `from` to facing `to` (both flat unit vectors).
Vec3 TurnFlat(const Vec3& offset, const Vec3& from, const Vec3& to) {
  const float angle = std::atan2(to.x, to.z) - std::atan2(from.x, from.z);
  const float c = std::cos(angle), s = std::sin(angle);
  return {offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c};
}

}  // namespace

GuardView::GuardView(CEnemy& enemy) : enemy_(&enemy), name_(enemy.gameObject().GetName()) {
  alive_ = !enemy.IsDie.Value();
  const engine::SceneObject* marker = enemy.Alert();
  alerted_ = marker && marker->activeSelf();
  pose_.root = enemy.transform().position();
  const engine::Transform* eye = enemy.VisionEye();
  pose_.eye = eye ? eye->position() : pose_.root;
  pose_.facing = enemy.transform().forward();
  eyeOffset_ = pose_.eye - pose_.root;
  const CCharacterRagdoll* ragdoll = enemy.Ragdoll();
  const engine::Rigidbody* head = ragdoll ? ragdoll->Head() : nullptr;
  aimPoint_ = head ? head->transform().position() : pose_.root + Vec3(0.f, HEAD_HEIGHT, 0.f);

  const CEnemyControl* control = enemy.gameObject().GetComponent<CEnemyControl>();
  const engine::NavMeshAgent* agent = control ? control->Agent() : nullptr;
  if (!alive_ || !agent || !agent->enabled()) return;
  pace_ = agent->speed();
  const Vec3 velocity = agent->velocity();
  velocity_ = Vec3(velocity.x, 0.f, velocity.z);
  walking_ = glm::length(velocity_) > STANDING_SPEED;
  const bool heading = agent->hasPath() && agent->remainingDistance() > ARRIVED;
  if (heading) {
    way_.push_back(agent->destination());
    walking_ = true;
  }
  const PatrolData& route = control->GetPatrolData();
  patrols_ = route.isPatrol && !route.points.empty();
  if (!patrols_) return;
  // The route goes on from the point it heads for (or stands at): the nearest of its waypoints.
  const Vec3 at = agent->hasPath() ? agent->destination() : pose_.root;
  std::size_t nearest = 0;
  float best = 1e30f;
  for (std::size_t i = 0; i < route.points.size(); ++i) {
    const engine::Transform* t = route.points[i].transform.Get();
    if (!t) continue;
    const float d = glm::length(t->position() - at);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  for (std::size_t k = 1; way_.size() < WAY_POINTS && k <= route.points.size() * WAY_POINTS; ++k) {
    const engine::Transform* t = route.points[(nearest + k) % route.points.size()].transform.Get();
    if (t && (way_.empty() || glm::length(t->position() - way_.back()) > ARRIVED)) way_.push_back(t->position());
  }
}

GuardPose GuardView::Along(float metres) const {
  GuardPose pose = pose_;
  if (metres <= 0.f || way_.empty()) return pose;
  Vec3 from = pose_.root;
  const Vec3 facingNow = Flat(pose_.facing);
  for (const Vec3& to : way_) {
    Vec3 leg = to - from;
    leg.y = 0.f;
    const float length = glm::length(leg);
    if (length <= 1e-4f) continue;
    pose.facing = leg / length;
    if (metres <= length) {
      pose.root = from + (to - from) * (metres / length);
      break;
    }
    metres -= length;
    from = to;
    pose.root = to;
  }
  pose.eye = pose.root + (glm::length(facingNow) > 0.f ? TurnFlat(eyeOffset_, facingNow, pose.facing) : eyeOffset_);
  return pose;
}

GuardPose GuardView::LikelyPoseIn(float seconds) const {
  if (!walking_) return pose_;
  return Along(pace_ * seconds);
}

void GuardView::PosesIn(float seconds, std::vector<GuardPose>& out) const {
  out.push_back(pose_);
  if (!alive_ || (!walking_ && !patrols_) || way_.empty()) return;
  // Standing where it is, but turned toward where it heads (a wait that ends, a turn on the spot).
  GuardPose turned = pose_;
  const Vec3 toward = Flat(way_.front() - pose_.root);
  if (glm::length(toward) > 0.f) {
    turned.facing = toward;
    const Vec3 facingNow = Flat(pose_.facing);
    if (glm::length(facingNow) > 0.f) turned.eye = turned.root + TurnFlat(eyeOffset_, facingNow, toward);
    out.push_back(turned);
  }
  const float reach = pace_ * seconds;
  for (float share : {0.25f, 0.5f, 0.75f, 1.f}) out.push_back(Along(reach * share));
  // Stopped at a waypoint on the way, turned on toward the next one.
  float walked = glm::length(way_.front() - pose_.root);
  for (std::size_t i = 0; i + 1 < way_.size() && walked < reach; ++i) {
    out.push_back(Along(walked + 0.05f));
    walked += glm::length(way_[i + 1] - way_[i]);
  }
}

}  // namespace game

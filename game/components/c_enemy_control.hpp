#pragma once
// CEnemyControl: how an enemy moves. Its navigation agent, its patrol route, and where the state machine
// (ESEnemyControl) is on that route and in its current wait.

#include <limits>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/transform.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "framework/core/ecs/entity_component.hpp"

namespace game {

// One waypoint: where, and the wait read when the route advances past the waypoint before it.
struct NavMeshPoint {
  engine::Ref<engine::Transform> transform;
  float delay = 0.f;

  void VisitFields(engine::FieldVisitor& v) {
    v.Field("transform", transform);
    v.Field("delay", delay);
  }
};

// The route, visited cyclically in order. With isPatrol false the enemy only waits; with it true the
// route holds at least one point.
struct PatrolData {
  std::vector<NavMeshPoint> points;
  bool isPatrol = false;

  void VisitFields(engine::FieldVisitor& v) {
    v.Field("points", points);
    v.Field("isPatrol", isPatrol);
  }
};

class CEnemyControl final : public corvane::EntityComponent<CEnemyControl> {
  ENGINE_OBJECT(CEnemyControl, corvane::EntityComponent<CEnemyControl>)

 public:
  engine::NavMeshAgent* Agent() const { return _agent.Get(); }
  void SetAgent(engine::NavMeshAgent* agent) { _agent = engine::Ref<engine::NavMeshAgent>(agent); }
  const PatrolData& GetPatrolData() const { return _patrolData; }
  void SetPatrolData(PatrolData data) { _patrolData = std::move(data); }

  // Index of the next waypoint to send the agent to.
  int DestPoint = 0;
  // Seconds left of the current Wait or Alert.
  float DelayTime = 0.f;
  // How the walk of the current patrol goes: the least remaining distance so far, and the seconds
  // since it last shrank (a walker the crowd holds short of its point stops getting closer).
  float ClosestRemaining = std::numeric_limits<float>::infinity();
  float NoProgressTime = 0.f;

  void VisitFields(engine::FieldVisitor& v) override {
    EntityComponent::VisitFields(v);
    v.Field("_agent", _agent);
    v.Field("_patrolData", _patrolData);
  }

 private:
  engine::Ref<engine::NavMeshAgent> _agent;
  PatrolData _patrolData;
};

}  // namespace game

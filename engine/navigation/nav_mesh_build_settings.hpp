#pragma once
// How a navigation mesh is voxelised and which agents it is made for. Lengths in metres, angles in
// degrees. The defaults suit man-sized agents on a level tens of metres across.

#include "engine/core/fields.hpp"

namespace engine {

struct NavMeshBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.f;
  // Voxel size across and up; smaller is finer and slower to build.
  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  // Islands smaller than this many square metres are dropped.
  float minRegionArea = 2.f;

  void VisitFields(FieldVisitor& v) {
    v.Field("agentRadius", agentRadius);
    v.Field("agentHeight", agentHeight);
    v.Field("agentMaxClimb", agentMaxClimb);
    v.Field("agentMaxSlope", agentMaxSlope);
    v.Field("cellSize", cellSize);
    v.Field("cellHeight", cellHeight);
    v.Field("minRegionArea", minRegionArea);
  }
  bool operator==(const NavMeshBuildSettings&) const = default;
};

}  // namespace engine

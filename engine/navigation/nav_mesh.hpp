#pragma once
// A navigation mesh (Recast build, Detour queries) and the engine's current one.
//
// The level loader calls NavMesh::Build(levelRoot) when a level is instantiated: the mesh is made from the
// level's static geometry (see NavMeshGeometry) and replaces the current mesh; agents move onto it.
// Builds are remembered by geometry and settings, so loading an unchanged level again reuses its mesh
// instead of voxelising it anew.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/navigation/nav_mesh_build_settings.hpp"
#include "engine/navigation/nav_mesh_geometry.hpp"

namespace engine {

class SceneObject;

class NavMesh {
 public:
  struct Impl;  // Detour objects (navigation_internal.hpp)

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds the level's mesh and makes it current. False (with an error line naming the level and the
  // failing stage) when the geometry gives no walkable surface; the previous mesh is then kept.
  static bool Build(SceneObject& levelRoot, const NavMeshBuildSettings& settings = {});
  // Same from geometry already collected (benchmarks, tools).
  static bool Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, const std::string& name);
  // The current engine's mesh, or null before any build.
  static NavMesh* Current();
  // Drops the current mesh (agents leave it).
  static void Clear();
  // The nearest point of the current mesh within maxDistance of p (across and up/down).
  static bool SamplePosition(const Vec3& p, Vec3& hit, float maxDistance);

  // Voxelises and builds without installing it; null with `error` set on failure.
  static std::unique_ptr<NavMesh> Create(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                         std::string& error);
  // A copy sharing nothing with this one (a cached build reused).
  std::unique_ptr<NavMesh> Clone() const;

  const NavMeshBuildSettings& settings() const { return settings_; }
  int polygonCount() const;
  // Walkable polygons' outlines as line pairs, for the debug view.
  std::vector<Vec3> Outline() const;
  // Straight path corners from start to end (both snapped onto the mesh); empty when either is off it.
  std::vector<Vec3> FindPath(const Vec3& start, const Vec3& end) const;

  Impl& impl() const { return *impl_; }

 private:
  NavMesh();
  NavMeshBuildSettings settings_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

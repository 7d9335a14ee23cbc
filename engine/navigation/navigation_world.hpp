#pragma once
// The navigation of the current engine: the current mesh, the crowd that moves the agents on it, and the
// builds already made (by geometry and settings). Made on first use, destroyed with the engine. Agents
// move in FrameStage::Update, after behaviours, timers, tweens and routines, by the frame's delta time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh.hpp"

class dtCrowd;

namespace engine {

class Engine;
class NavMeshAgent;

class NavigationWorld {
 public:
  explicit NavigationWorld(Engine& engine);
  ~NavigationWorld();
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  static NavigationWorld& Get();
  static NavigationWorld* TryGet();

  bool BuildMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, const std::string& name);
  NavMesh* mesh() const { return mesh_.get(); }
  // Installs a mesh (null: none); agents are placed onto it again.
  void SetMesh(std::unique_ptr<NavMesh> mesh);
  dtCrowd* crowd() const;

  void AddAgent(NavMeshAgent& agent);
  void RemoveAgent(NavMeshAgent& agent);
  void Update(float dt);

  // Builds voxelised and builds taken from the cache, since start (tests, benchmarks).
  int buildCount() const { return builds_; }
  int reuseCount() const { return reuses_; }
  static constexpr int kMaxAgents = 128;
  static constexpr std::size_t kCacheSize = 8;

  struct Impl;

 private:
  void PlaceAll();
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<NavMesh> mesh_;
  std::vector<NavMeshAgent*> agents_;  // enabled agents; each removes itself when disabled
  int builds_ = 0;
  int reuses_ = 0;
};

}  // namespace engine

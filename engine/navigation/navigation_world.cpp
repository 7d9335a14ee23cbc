#include "engine/navigation/navigation_world.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/engine_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/navigation_internal.hpp"

namespace engine {

struct NavigationWorld::Impl {
  struct CacheEntry {
    std::uint64_t hash = 0;
    int triangles = 0;
    NavMeshBuildSettings settings;
    std::unique_ptr<NavMesh> mesh;
  };
  std::vector<CacheEntry> cache;  // most recent last
  detail::CrowdPtr crowd;
};

NavigationWorld::NavigationWorld(Engine& engine) : impl_(std::make_unique<Impl>()) {
  // After the behaviours and the update-timed services, so agents move with this frame's destinations.
  engine.AddHook(FrameStage::Update, hook_order::kNavigation, [this] { Update(Time::deltaTime()); });
}

NavigationWorld::~NavigationWorld() {
  for (NavMeshAgent* a : agents_) {
    a->crowdIndex_ = -1;
    a->registered_ = false;
  }
}

NavigationWorld& NavigationWorld::Get() { return EngineService<NavigationWorld>::Get(); }
NavigationWorld* NavigationWorld::TryGet() { return EngineService<NavigationWorld>::TryGet(); }

dtCrowd* NavigationWorld::crowd() const { return impl_->crowd.get(); }

bool NavigationWorld::BuildMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                const std::string& name) {
  std::uint64_t hash = geometry.Hash();
  auto& cache = impl_->cache;
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->hash != hash || it->triangles != geometry.triangleCount() || !(it->settings == settings)) continue;
    std::unique_ptr<NavMesh> copy = it->mesh->Clone();
    if (!copy) break;
    std::rotate(it, it + 1, cache.end());  // now the most recent
    ++reuses_;
    SetMesh(std::move(copy));
    return true;
  }
  std::string error;
  std::unique_ptr<NavMesh> built = NavMesh::Create(geometry, settings, error);
  if (!built) {
    Log::Error("NavMesh: cannot build the navigation mesh of '" + name + "': " + error);
    return false;
  }
  ++builds_;
  if (cache.size() >= kCacheSize) cache.erase(cache.begin());
  std::unique_ptr<NavMesh> kept = built->Clone();
  if (kept) cache.push_back({hash, geometry.triangleCount(), settings, std::move(kept)});
  SetMesh(std::move(built));
  return true;
}

void NavigationWorld::SetMesh(std::unique_ptr<NavMesh> mesh) {
  // Agents leave the old crowd before it (and the mesh it walks on) goes.
  for (NavMeshAgent* a : agents_) a->Unplace();
  impl_->crowd.reset();
  mesh_ = std::move(mesh);
  if (!mesh_) return;
  impl_->crowd.reset(dtAllocCrowd());
  // The crowd's proximity grid needs cells of some size, even for a mesh built for agents of no radius.
  float maxRadius = std::max(mesh_->settings().agentRadius, 0.05f);
  for (NavMeshAgent* a : agents_) maxRadius = std::max(maxRadius, a->radius());
  if (!impl_->crowd || !impl_->crowd->init(kMaxAgents, maxRadius * 2.f, &mesh_->impl().mesh.operator*())) {
    Log::Error("NavMesh: cannot start the crowd of agents");
    impl_->crowd.reset();
    return;
  }
  PlaceAll();
}

void NavigationWorld::PlaceAll() {
  for (NavMeshAgent* a : agents_)
    if (a->crowdIndex_ < 0) a->Place(a->transform().position(), true);
}

void NavigationWorld::AddAgent(NavMeshAgent& agent) {
  if (agent.registered_) return;
  agent.registered_ = true;
  agents_.push_back(&agent);
  if (impl_->crowd) agent.Place(agent.transform().position(), true);
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent) {
  if (!agent.registered_) return;
  agent.Unplace();
  agent.registered_ = false;
  agents_.erase(std::find(agents_.begin(), agents_.end(), &agent));
}

void NavigationWorld::Update(float dt) {
  if (!impl_->crowd || dt <= 0.f) return;
  // No handlers run here: the list cannot change under the walk (a warped agent only changes its index).
  for (NavMeshAgent* a : agents_) a->BeforeCrowdUpdate();
  impl_->crowd->update(dt, nullptr);
  for (NavMeshAgent* a : agents_) a->AfterCrowdUpdate(dt);
}

}  // namespace engine

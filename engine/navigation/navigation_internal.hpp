#pragma once
// Internal to engine/navigation: owning handles for Detour objects.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/navigation/nav_mesh.hpp"

namespace engine {
namespace detail {

struct NavMeshDeleter {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct NavQueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;
using NavQueryPtr = std::unique_ptr<dtNavMeshQuery, NavQueryDeleter>;
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

}  // namespace detail

struct NavMesh::Impl {
  // The tile data, kept so that the mesh can be cloned; Detour gets its own dtAlloc'ed copy.
  std::vector<unsigned char> data;
  detail::NavMeshPtr mesh;   // declared before the query, which borrows it: freed after it
  detail::NavQueryPtr query;
  dtQueryFilter filter;
};

}  // namespace engine

/*
 * Turns level triangles into a Detour navigation mesh and answers path and nearest-point queries
 * on it. Create checks the settings, runs Recast's stages from voxels to polygons, and packs the
 * result into a byte buffer kept in Impl. InitDetour then makes the live mesh, query and filter
 * from those bytes, and Clone calls it on a copy of them to skip the Recast work. The static
 * functions pass through NavigationWorld, which holds the current mesh, while the member queries
 * need an Impl that InitDetour has completed.
 */
#include "engine/navigation/nav_mesh.hpp"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/navigation_internal.hpp"
#include "engine/navigation/navigation_world.hpp"

namespace engine {

namespace {

// Free is a template argument, so the deleter holds no state and each handle stays the size of a
// pointer. With these handles every early return in Create releases the Recast objects made so
// far.
template <class T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Create sets this bit on each polygon and InitDetour's filter includes only this bit, so the two
// uses must agree or queries find nothing.
constexpr unsigned short kWalkableFlag = 1;
// Size of the search node pool. A path search that uses it up ends with the best partial path
// found so far.
constexpr int kMaxQueryNodes = 2048;

// Makes Detour's mesh and query from tile data (copied: Detour frees its copy with the mesh).
bool InitDetour(NavMesh::Impl& impl, std::string& error) {
  // The buffer has to come from dtAlloc because DT_TILE_FREE_DATA makes Detour release it with
  // dtFree. impl.data stays untouched as the source for later clones.
  auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(impl.data.size()), DT_ALLOC_PERM));
  if (!copy) {
    error = "out of memory for the navigation data";
    return false;
  }
  std::memcpy(copy, impl.data.data(), impl.data.size());
  impl.mesh.reset(dtAllocNavMesh());
  if (!impl.mesh || dtStatusFailed(impl.mesh->init(copy, static_cast<int>(impl.data.size()), DT_TILE_FREE_DATA))) {
    dtFree(copy);  // a tile that was not added is not Detour's to free
    error = "Detour rejected the navigation data";
    return false;
  }
  // The query keeps a plain pointer to the mesh, so the mesh must be initialised first and must
  // outlive it.
  impl.query.reset(dtAllocNavMeshQuery());
  if (!impl.query || dtStatusFailed(impl.query->init(impl.mesh.get(), kMaxQueryNodes))) {
    error = "Detour could not make a query for the mesh";
    return false;
  }
  impl.filter.setIncludeFlags(kWalkableFlag);
  impl.filter.setExcludeFlags(0);
  return true;
}

std::string Number(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Recast trusts its configuration: a zero cell divides by zero, a huge grid overflows its counts.
bool CheckSettings(const NavMeshBuildSettings& s, std::string& error) {
  // Finiteness is tested before the ranges because comparisons with NaN are false: a NaN cellSize
  // would pass the value <= 0 test below.
  const std::pair<const char*, float> fields[] = {
      {"agentRadius", s.agentRadius},     {"agentHeight", s.agentHeight}, {"agentMaxClimb", s.agentMaxClimb},
      {"agentMaxSlope", s.agentMaxSlope}, {"cellSize", s.cellSize},       {"cellHeight", s.cellHeight},
      {"minRegionArea", s.minRegionArea},
  };
  for (const auto& [name, value] : fields)
    if (!std::isfinite(value)) {
      error = std::string(name) + " must be a finite number (got " + Number(value) + ")";
      return false;
    }
  const std::pair<const char*, float> positive[] = {
      {"cellSize", s.cellSize}, {"cellHeight", s.cellHeight}, {"agentHeight", s.agentHeight}};
  for (const auto& [name, value] : positive)
    if (value <= 0.f) {
      error = std::string(name) + " must be above 0 (got " + Number(value) + ")";
      return false;
    }
  const std::pair<const char*, float> notNegative[] = {{"agentRadius", s.agentRadius},
                                                        {"agentMaxClimb", s.agentMaxClimb}};
  for (const auto& [name, value] : notNegative)
    if (value < 0.f) {
      error = std::string(name) + " must not be negative (got " + Number(value) + ")";
      return false;
    }
  // Recast compares a triangle normal's upward part with the cosine of this angle. At 90 degrees
  // that limit is about 0, and nearly vertical faces would count as floor.
  if (s.agentMaxSlope < 0.f || s.agentMaxSlope >= 90.f) {
    error = "agentMaxSlope must be at least 0 and below 90 degrees (got " + Number(s.agentMaxSlope) + ")";
    return false;
  }
  return true;
}

}  // namespace

// Leaves the Detour objects empty; Create and Clone fill them before they hand the mesh out.
NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

// Runs the Recast stages in sequence, each reading the output of earlier ones. A failure at any
// stage sets error and returns null, and no shared state is touched, so the current mesh is
// unaffected.
std::unique_ptr<NavMesh> NavMesh::Create(const NavMeshGeometry& g, const NavMeshBuildSettings& s, std::string& error) {
  // rcCalcBounds below starts from the first vertex, so empty geometry has to leave here.
  if (g.triangleCount() == 0) {
    error = "no static geometry";
    return nullptr;
  }
  if (!CheckSettings(s, error)) return nullptr;
  rcContext ctx(false);
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Lengths become whole cells, rounded to the strict side: height and radius up, climb down. The
  // defaults give 2 / 0.1 = 20 cells of height, 0.4 / 0.1 = 4 of climb, and 0.5 / 0.2 = 2.5,
  // rounded up to 3, of radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  // Square metres divided by the area of one cell give a cell count: 2 with a cellSize of 0.5 is 2
  // / 0.25 = 8 cells. The merge limit below is already in cells, so the area it covers changes
  // with cellSize.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  // The two detail values stay in world units, unlike the cell counts above.
  cfg.detailSampleDist = s.cellSize * 6.f;
  cfg.detailSampleMaxError = s.cellHeight;
  rcCalcBounds(g.vertices.data(), g.vertexCount(), cfg.bmin, cfg.bmax);
  // Computed in double before rcCalcGridSize, since the product of the int sizes could overflow. A
  // level 10000 m square at cellSize 0.2 needs 50001 * 50001 cells, about 2.5 billion, and is
  // refused; 9000 m square gives about 2.03 billion and passes.
  const double cellsX = std::ceil((static_cast<double>(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs) + 1.0;
  const double cellsZ = std::ceil((static_cast<double>(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs) + 1.0;
  // Written as a negated <= so that a NaN extent, from bad vertices, is refused too.
  if (!(cellsX * cellsZ <= static_cast<double>(std::numeric_limits<int>::max()))) {
    error = "cellSize " + Number(s.cellSize) + " makes a voxel grid too large for the level's extent";
    return nullptr;
  }
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    error = "cannot allocate the voxel grid";
    return nullptr;
  }
  // Must start at 0, the unwalkable area: rcMarkWalkableTriangles writes only the entries of
  // triangles within the slope limit.
  std::vector<unsigned char> areas(static_cast<std::size_t>(g.triangleCount()), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), g.vertexCount(), g.triangles.data(),
                          g.triangleCount(), areas.data());
  // Steep triangles are rasterised as well, since they still block space. Surfaces in one column
  // whose tops differ by no more than the climb merge and keep the walkable mark.
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), g.vertexCount(), g.triangles.data(), areas.data(),
                            g.triangleCount(), *solid, cfg.walkableClimb)) {
    error = "rasterising the triangles failed";
    return nullptr;
  }
  // This filter makes low steps walkable again, so it runs before the two that take the mark away
  // from ledges and from places without headroom. Run later, it could undo their work.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  CompactHeightfield chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    error = "building the compact heightfield failed";
    return nullptr;
  }
  // The compact heightfield has its own data, so the large voxel grid is released before the next
  // stages allocate.
  solid.reset();
  // The order matters: erosion pulls the area back from walls by the agent's radius, so that its
  // centre can go anywhere on the mesh, and the region split reads the distances measured on the
  // eroded area.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    error = "building the walkable regions failed";
    return nullptr;
  }
  ContourSet contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    error = "tracing the region contours failed";
    return nullptr;
  }
  PolyMesh pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
    error = "building the polygon mesh failed";
    return nullptr;
  }
  PolyMeshDetail dmesh(rcAllocPolyMeshDetail());
  // Heights are sampled from chf again here, so it has to stay alive past the contour stage.
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    error = "building the detail mesh failed";
    return nullptr;
  }
  // Checked before packing, which would also fail without polygons but with a less telling error.
  if (pmesh->npolys == 0) {
    error = "no walkable surface";
    return nullptr;
  }
  // Recast leaves the flags at 0, which the query filter would exclude: every polygon is walkable.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = kWalkableFlag;

  // Holds plain pointers into pmesh and dmesh, so both must live until dtCreateNavMeshData has
  // packed them.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour takes the agent's sizes in metres, not in the cell counts given to Recast.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  // The polygon vertices are cell indices relative to bmin, and Detour needs the cell sizes to
  // turn them back into positions.
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* raw = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &raw, &size)) {
    error = "Detour could not pack the navigation data";
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->settings_ = s;
  mesh->impl_->data.assign(raw, raw + size);
  dtFree(raw);
  if (!InitDetour(*mesh->impl_, error)) return nullptr;
  return mesh;
}

// Repeats only the Detour setup on the packed bytes. The copy gets its own query, whose node pool
// is scratch space that searches write to.
std::unique_ptr<NavMesh> NavMesh::Clone() const {
  std::unique_ptr<NavMesh> copy(new NavMesh());
  copy->settings_ = settings_;
  copy->impl_->data = impl_->data;
  std::string error;
  if (!InitDetour(*copy->impl_, error)) {
    Log::Error("NavMesh: cannot reuse a built mesh: " + error);
    return nullptr;
  }
  return copy;
}

int NavMesh::polygonCount() const {
  const dtNavMesh& m = *impl_->mesh;
  int n = 0;
  // Tile slots may be empty; an unused one has no header.
  for (int i = 0; i < m.getMaxTiles(); ++i)
    if (const dtMeshTile* t = m.getTile(i); t && t->header) n += t->header->polyCount;
  return n;
}

// Each edge adds two points, so a polygon with four corners adds eight. An edge shared by two
// polygons appears twice.
std::vector<Vec3> NavMesh::Outline() const {
  std::vector<Vec3> lines;
  const dtNavMesh& m = *impl_->mesh;
  for (int i = 0; i < m.getMaxTiles(); ++i) {
    const dtMeshTile* t = m.getTile(i);
    if (!t || !t->header) continue;
    for (int p = 0; p < t->header->polyCount; ++p) {
      const dtPoly& poly = t->polys[p];
      for (int k = 0; k < poly.vertCount; ++k) {
        const float* a = &t->verts[poly.verts[k] * 3];
        // The modulo joins the last corner to the first and closes the outline.
        const float* b = &t->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
        lines.emplace_back(a[0], a[1], a[2]);
        lines.emplace_back(b[0], b[1], b[2]);
      }
    }
  }
  return lines;
}

std::vector<Vec3> NavMesh::FindPath(const Vec3& start, const Vec3& end) const {
  // Half sizes of the search box: the default agent finds polygons up to 1 m to the side and 2 m
  // up or down.
  const float extents[3] = {settings_.agentRadius * 2.f, settings_.agentHeight, settings_.agentRadius * 2.f};
  dtPolyRef startRef = 0, endRef = 0;
  float s[3], e[3];
  impl_->query->findNearestPoly(&start.x, extents, &impl_->filter, &startRef, s);
  impl_->query->findNearestPoly(&end.x, extents, &impl_->filter, &endRef, e);
  // A search that finds nothing still reports success, so the reference is tested and not the
  // status.
  if (!startRef || !endRef) return {};
  dtPolyRef polys[256];
  int count = 0;
  // When the end cannot be reached, the polygons lead to the one nearest to it, and the corners
  // below then stop on that polygon's edge, short of e.
  impl_->query->findPath(startRef, endRef, s, e, &impl_->filter, polys, &count, 256);
  if (count == 0) return {};
  float straight[256 * 3];
  int corners = 0;
  impl_->query->findStraightPath(s, e, polys, count, straight, nullptr, nullptr, &corners, 256);
  std::vector<Vec3> out;
  for (int i = 0; i < corners; ++i) out.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  return out;
}

bool NavMesh::Build(SceneObject& levelRoot, const NavMeshBuildSettings& settings) {
  return Build(NavMeshGeometry::Collect(levelRoot), settings, levelRoot.GetName());
}

bool NavMesh::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings, const std::string& name) {
  return NavigationWorld::Get().BuildMesh(geometry, settings, name);
}

NavMesh* NavMesh::Current() {
  NavigationWorld* w = NavigationWorld::TryGet();
  return w ? w->mesh() : nullptr;
}

void NavMesh::Clear() {
  if (NavigationWorld* w = NavigationWorld::TryGet()) w->SetMesh(nullptr);
}

// Writes hit only on success, so the caller's value survives a false return.
bool NavMesh::SamplePosition(const Vec3& p, Vec3& hit, float maxDistance) {
  NavMesh* m = Current();
  if (!m) return false;
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(m->impl_->query->findNearestPoly(&p.x, extents, &m->impl_->filter, &ref, nearest)) || !ref)
    return false;
  Vec3 n(nearest[0], nearest[1], nearest[2]);
  // The search box reaches further at its corners than maxDistance. With a limit of 1, a point 0.9
  // away along both x and z lies in the box but is about 1.27 away, and is refused.
  if (glm::length(n - p) > maxDistance) return false;
  hit = n;
  return true;
}

}  // namespace engine

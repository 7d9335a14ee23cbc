// The physics and navigation adapters against the raw library calls they wrap, on the same data:
//   casts through Physics against btCollisionWorld::rayTest / convexSweepTest in one world of boxes, from
//   outside the boxes (where the adapter's rule that starting overlaps are not hits changes nothing);
//   a navigation mesh build of a 60 x 60 m level with 30 obstacles against the raw Recast pipeline, and the
//   rebuild of an unchanged level (reused);
//   a crowd step per agent through NavigationWorld against dtCrowd::update on an identical crowd.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "engine/navigation/nav_mesh_agent.hpp"
#include "engine/navigation/navigation_internal.hpp"
#include "engine/navigation/navigation_world.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"

namespace {

using namespace engine;

// Switches console logging off and leaves it off. Where it is a member or a local it is declared
// before the Engine, so that it runs first and the engine's own start-up is already silent.
struct Quiet {
  Quiet() { Log::SetConsoleEnabled(false); }
};

// A world of n unit-ish boxes scattered over 60 x 60 m, and rays/sweeps through it.
struct BoxWorld {
  Quiet quiet;
  Engine engine;
  std::vector<Vec3> origins, directions;
  explicit BoxWorld(int n) {
    // The fixed seed gives each BoxWorld of the same n the same boxes and rays, which is what lets
    // an adapter run be compared with its raw Bullet run. Adding or reordering a draw changes
    // everything drawn after it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-30.f, 30.f), size(0.5f, 2.f), angle(0.f, 6.2831853f);
    for (int i = 0; i < n; ++i) {
      SceneObject& o = engine.CreateObject("Box");
      o.transform().SetPosition({xz(rng), size(rng), xz(rng)});
      o.AddComponent<BoxCollider>().SetSize({size(rng), size(rng), size(rng)});
    }
    // From a ring just outside the field toward its middle (within 30 degrees), so that no cast starts
    // inside a box: the adapter's and Bullet's answers are then the same and the work compares.
    std::uniform_real_distribution<float> spread(-0.52f, 0.52f);
    // A power of two, because the cast loops pick a ray with i & 255: iteration 256 comes back to
    // ray 0.
    for (int i = 0; i < 256; ++i) {
      float a = angle(rng);
      origins.emplace_back(35.f * std::sin(a), 1.f, 35.f * std::cos(a));
      // Adding pi turns the heading back toward the centre. With a = 0 and no spread the origin is
      // (0, 1, 35) and the direction (0, 0, -1). The sine and cosine pair keeps the direction at
      // unit length, so multiplying it by kCastLength gives metres.
      float d = a + 3.14159265f + spread(rng);
      directions.emplace_back(std::sin(d), 0.f, std::cos(d));
    }
    PhysicsWorld::Get().Sync();  // into Bullet now: the first frame has no physics step yet
  }
};

// Long enough to cross the middle: a ray aimed straight at the centre from 35 m out ends 15 m
// beyond it.
constexpr float kCastLength = 50.f;

// The world is built before the loop and is not timed. The hit% counter should be read beside the
// raw benchmark's: close figures show that both did comparable work.
void BM_Raycast_Adapter(benchmark::State& state) {
  BoxWorld w(static_cast<int>(state.range(0)));
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    hits += Physics::Raycast(w.origins[i & 255], w.directions[i & 255], hit, kCastLength, Physics::kAllLayers);
    ++i;
  }
  state.counters["hit%"] = 100.0 * double(hits) / double(i);
}

void BM_Raycast_RawBullet(benchmark::State& state) {
  BoxWorld w(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& bw = PhysicsWorld::Get().bulletWorld();
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Vec3& o = w.origins[i & 255];
    // Bullet takes two end points instead of a direction and a length, so this arithmetic is part
    // of the raw cost.
    Vec3 e = o + w.directions[i & 255] * kCastLength;
    btVector3 from(o.x, o.y, o.z), to(e.x, e.y, e.z);
    // Needs to be new for each ray. The callback keeps the closest hit fraction found so far, and
    // a reused one would cut the next ray short at the previous hit.
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    bw.rayTest(from, to, cb);
    hits += cb.hasHit();
    ++i;
  }
  state.counters["hit%"] = 100.0 * double(hits) / double(i);
}

void BM_SphereCast_Adapter(benchmark::State& state) {
  BoxWorld w(static_cast<int>(state.range(0)));
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    hits += Physics::SphereCast(w.origins[i & 255], 0.3f, w.directions[i & 255], hit, kCastLength, Physics::kAllLayers);
    ++i;
  }
  state.counters["hit%"] = 100.0 * double(hits) / double(i);
}

void BM_SphereCast_RawBullet(benchmark::State& state) {
  BoxWorld w(static_cast<int>(state.range(0)));
  btDiscreteDynamicsWorld& bw = PhysicsWorld::Get().bulletWorld();
  // Made once outside the loop, with the same radius as the adapter's cast. The sweep only borrows
  // the pointer, so a stack object will do.
  btSphereShape sphere(0.3f);
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Vec3& o = w.origins[i & 255];
    Vec3 e = o + w.directions[i & 255] * kCastLength;
    // Both ends have the identity rotation, which makes the sweep a pure translation.
    btTransform from(btQuaternion::getIdentity(), btVector3(o.x, o.y, o.z));
    btTransform to(btQuaternion::getIdentity(), btVector3(e.x, e.y, e.z));
    btCollisionWorld::ClosestConvexResultCallback cb(from.getOrigin(), to.getOrigin());
    bw.convexSweepTest(&sphere, from, to, cb);
    hits += cb.hasHit();
    ++i;
  }
  state.counters["hit%"] = 100.0 * double(hits) / double(i);
}

// The argument is the number of boxes, read through state.range(0). Keep the lists equal across
// the four, or the rows no longer pair up.
BENCHMARK(BM_Raycast_Adapter)->Arg(250)->Arg(1000);
BENCHMARK(BM_Raycast_RawBullet)->Arg(250)->Arg(1000);
BENCHMARK(BM_SphereCast_Adapter)->Arg(250)->Arg(1000);
BENCHMARK(BM_SphereCast_RawBullet)->Arg(250)->Arg(1000);

// ---- navigation mesh build ----------------------------------------------------------------------------

// A 60 x 60 m floor with 30 boxes on it, as a level root.
SceneObject& MakeLevel(Engine& e) {
  SceneObject& level = e.CreateObject("Level");
  SceneObject& floor = level.CreateChild("Floor");
  // The floor is 1 m thick and centred at -0.5, which puts its top at y = 0, the height the
  // obstacles stand on and the agents start at.
  floor.transform().SetPosition({0, -0.5f, 0});
  floor.AddComponent<BoxCollider>().SetSize({60, 1, 60});
  // Seeded so that each call builds the same level, and the adapter and raw builds get equal
  // geometry.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> xz(-27.f, 27.f), size(1.f, 4.f);
  for (int i = 0; i < 30; ++i) {
    SceneObject& o = level.CreateChild("Obstacle");
    // Centres stay within 27 m and half sizes within 2 m, so an obstacle reaches 29 m at most and
    // never overhangs the floor's 30 m edge. Being 2 m high and centred at 1, it rests exactly on
    // the floor.
    o.transform().SetPosition({xz(rng), 1.f, xz(rng)});
    o.AddComponent<BoxCollider>().SetSize({size(rng), 2.f, size(rng)});
  }
  return level;
}

void BM_NavMeshBuild_Adapter(benchmark::State& state) {
  Quiet quiet;
  Engine engine;
  SceneObject& level = MakeLevel(engine);
  NavMeshBuildSettings settings;
  for (auto _ : state) {
    // Collect + build, without the cache (a level seen for the first time).
    std::string error;
    // Collecting the geometry is timed here, while the raw benchmark collects once before its
    // loop; allow for that when comparing the two.
    auto mesh = NavMesh::Create(NavMeshGeometry::Collect(level), settings, error);
    benchmark::DoNotOptimize(mesh.get());
  }
}

void BM_NavMeshBuild_RawRecast(benchmark::State& state) {
  Quiet quiet;
  Engine engine;
  NavMeshGeometry g = NavMeshGeometry::Collect(MakeLevel(engine));
  NavMeshBuildSettings s;
  for (auto _ : state) {
    // False turns off Recast's logging and timers, so they add nothing to the measurement.
    rcContext ctx(false);
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast wants these in whole cells. Height and radius round up and climb rounds down, so the
    // agent is never given less clearance or a higher step than asked. For instance, 2 m over 0.3
    // m cells is 6.67, which becomes 7.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    // Square metres divided by the area of one cell give a count of cells; the merge area below is
    // already such a count.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (s.cellSize * s.cellSize));
    cfg.mergeRegionArea = 400;
    // Six is also Detour's limit per polygon; with more, dtCreateNavMeshData would refuse the
    // mesh.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = s.cellSize * 6.f;
    cfg.detailSampleMaxError = s.cellHeight;
    // The bounds come first, since the grid's width and height are derived from them.
    rcCalcBounds(g.vertices.data(), g.vertexCount(), cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    // Zero is Recast's unwalkable area. The marking call changes only triangles within the slope
    // limit, so the rest rely on this initial value.
    std::vector<unsigned char> areas(static_cast<std::size_t>(g.triangleCount()), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), g.vertexCount(), g.triangles.data(),
                            g.triangleCount(), areas.data());
    rcRasterizeTriangles(&ctx, g.vertices.data(), g.vertexCount(), g.triangles.data(), areas.data(), g.triangleCount(),
                         *hf, cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    // Runs after the low-hanging filter, which could otherwise make spans walkable again that this
    // one has rejected.
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf);
    rcFreeHeightField(hf);
    // Erosion precedes the distance field and the regions, so that both are computed on ground
    // already shrunk by the agent's radius.
    rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    rcBuildDistanceField(&ctx, *chf);
    rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pm = rcAllocPolyMesh();
    rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pm);
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&ctx, *pm, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dm);
    // Recast leaves the flags at zero, and a Detour query filter rejects a polygon that has no
    // flag in common with it.
    for (int i = 0; i < pm->npolys; ++i) pm->flags[i] = 1;
    dtNavMeshCreateParams p{};
    p.verts = pm->verts;
    p.vertCount = pm->nverts;
    p.polys = pm->polys;
    p.polyAreas = pm->areas;
    p.polyFlags = pm->flags;
    p.polyCount = pm->npolys;
    p.nvp = pm->nvp;
    p.detailMeshes = dm->meshes;
    p.detailVerts = dm->verts;
    p.detailVertsCount = dm->nverts;
    p.detailTris = dm->tris;
    p.detailTriCount = dm->ntris;
    // These three are in metres again, unlike the cell counts of the same names in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    dtCreateNavMeshData(&p, &data, &size);
    dtNavMesh* nav = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the buffer to the mesh, so dtFreeNavMesh releases it and nothing
    // here frees data itself.
    nav->init(data, size, DT_TILE_FREE_DATA);
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    q->init(nav, 2048);
    benchmark::DoNotOptimize(q);
    // The query goes before the mesh it points to. The Recast meshes can be freed in any order, as
    // the tile data holds its own copy.
    dtFreeNavMeshQuery(q);
    dtFreeNavMesh(nav);
    rcFreePolyMeshDetail(dm);
    rcFreePolyMesh(pm);
    rcFreeContourSet(cset);
    rcFreeCompactHeightfield(chf);
  }
}

void BM_NavMeshBuild_UnchangedLevelReused(benchmark::State& state) {
  Quiet quiet;
  Engine engine;
  SceneObject& level = MakeLevel(engine);
  // The first build is left out of the timing, so that the loop measures only repeats on an
  // unchanged level.
  NavMesh::Build(level);
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(level));
}

BENCHMARK(BM_NavMeshBuild_Adapter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshBuild_RawRecast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshBuild_UnchangedLevelReused)->Unit(benchmark::kMillisecond);

// ---- crowd update ---------------------------------------------------------------------------------------

struct CrowdScene {
  Quiet quiet;
  Engine engine;
  std::vector<NavMeshAgent*> agents;
  // Shared by the constructor and Retarget, so later targets continue one seeded sequence. Both
  // crowd benchmarks therefore start from the same positions and destinations.
  std::mt19937 rng{5};
  explicit CrowdScene(int n) {
    NavMesh::Build(MakeLevel(engine));
    std::uniform_real_distribution<float> xz(-25.f, 25.f);
    for (int i = 0; i < n; ++i) {
      SceneObject& o = engine.CreateObject("Agent");
      o.transform().SetPosition({xz(rng), 0.f, xz(rng)});
      agents.push_back(&o.AddComponent<NavMeshAgent>());
    }
    for (NavMeshAgent* a : agents) a->SetDestination({xz(rng), 0.f, xz(rng)});
  }
  // New targets now and then so that agents keep walking.
  void Retarget() {
    std::uniform_real_distribution<float> xz(-25.f, 25.f);
    // Only agents within 1 m of their goal draw new numbers; the others keep their path, so the
    // sequence depends on who has arrived.
    for (NavMeshAgent* a : agents)
      if (a->remainingDistance() < 1.f) a->SetDestination({xz(rng), 0.f, xz(rng)});
  }
};

void BM_CrowdUpdate_Adapter(benchmark::State& state) {
  CrowdScene scene(static_cast<int>(state.range(0)));
  NavigationWorld& w = NavigationWorld::Get();
  int frame = 0;
  for (auto _ : state) {
    w.Update(1.f / 60.f);
    // Once per 60 steps, which is one simulated second. Choosing targets is kept out of the
    // timing.
    if (++frame % 60 == 0) {
      state.PauseTiming();
      scene.Retarget();
      state.ResumeTiming();
    }
  }
  // Counts agent updates, so the rate is per agent: 600 steps of 100 agents are 60,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CrowdUpdate_RawDetour(benchmark::State& state) {
  CrowdScene scene(static_cast<int>(state.range(0)));
  // The same crowd the adapter drives, filled by CrowdScene but stepped directly, so the
  // difference between the two benchmarks is what NavigationWorld::Update adds around it.
  dtCrowd* crowd = NavigationWorld::Get().crowd();
  int frame = 0;
  for (auto _ : state) {
    crowd->update(1.f / 60.f, nullptr);
    if (++frame % 60 == 0) {
      state.PauseTiming();
      scene.Retarget();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CrowdUpdate_Adapter)->Arg(25)->Arg(100);
BENCHMARK(BM_CrowdUpdate_RawDetour)->Arg(25)->Arg(100);

}  // namespace

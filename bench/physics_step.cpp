// One physics step of the adapter over moving bodies that carry their colliders on child objects (the
// shape of a ragdoll or a character rig): what the per-step transform traffic costs (each body writes its
// pose, its colliders' versions are taken and their placements read) around Bullet's own work.
#include <benchmark/benchmark.h>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace {

using namespace engine;

struct Quiet {
  Quiet() { Log::SetConsoleEnabled(false); }
};

// n bodies spinning in empty space, each carrying a chain of `depth` boxes below it.
struct CarriedWorld {
  Quiet quiet;
  Engine engine;
  CarriedWorld(int n, int depth) {
    for (int i = 0; i < n; ++i) {
      SceneObject& root = engine.CreateObject("Body");
      root.transform().SetPosition({static_cast<float>(i % 10) * 4.f, 0.f, static_cast<float>(i / 10) * 4.f});
      SceneObject* parent = &root;
      for (int d = 0; d < depth; ++d) {
        SceneObject& link = parent->CreateChild("Link");
        link.transform().SetLocalPosition({0.f, -0.4f, 0.f});
        link.AddComponent<BoxCollider>().SetSize(Vec3(0.3f));
        parent = &link;
      }
      auto& rb = root.AddComponent<Rigidbody>();
      // Kept awake for the whole run: no drag, spinning above Bullet's sleeping threshold.
      rb.SetUseGravity(false);
      rb.SetAngularDrag(0.f);
      rb.SetDrag(0.f);
      rb.SetAngularVelocity({0.f, 3.f, 0.f});
      rb.SetVelocity({0.f, 0.f, 1.f});
    }
    PhysicsWorld::Get().Sync();
  }
};

void BM_Step_CarriedColliders(benchmark::State& state) {
  CarriedWorld w(static_cast<int>(state.range(0)), 4);
  PhysicsWorld& physics = PhysicsWorld::Get();
  for (auto _ : state) physics.Step(0.02f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Step_CarriedColliders)->Arg(25)->Arg(100);

// The hero's cost per frame and its pool, in the shipped game (headless, the training level):
//
//   BM_HeroSystemsFrame   the hero's own work of one frame while the player aims at a perch and two
//                         ropes are drawn (a wavy shot rope of ropeQuality + 1 points and a web): the
//                         aim's sphere cast from the screen centre, the outline tween and the HUD
//                         markers, the camera's input step and its follow step with the box cast, the
//                         rope drawing. "allocs/frame" counts heap allocations (a replaced global
//                         operator new) made inside it after the warm-up: the goal is none.
//   BM_GameFrameAiming    one whole engine frame of the same scene (enemies, UI, physics), for scale;
//                         its allocations per frame are counted too (they come from the engine's
//                         frame loop and the UI, not from the hero).
//   BM_SuckerSpawnPooled  a rope tip from the pool (MPool, after a warm-up of flown tips), against
//   BM_SuckerInstantiate  a fresh instantiation of the tip template; both per tip, eight to a clock read.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/content/instantiate.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/screen.hpp"
#include "framework/core/managers/managers.hpp"
#include "framework/core/ui/uim.hpp"
#include "framework/modules/pool/m_pool.hpp"
#include "game/app_core/aim_drag.hpp"
#include "game/app_core/game_app.hpp"
#include "game/app_core/main_menu_state.hpp"
#include "game/app_managers/m_camera.hpp"
#include "game/app_managers/m_config.hpp"
#include "game/app_managers/m_game.hpp"
#include "game/app_managers/m_world.hpp"
#include "game/components/c_player.hpp"
#include "game/components/c_player_control.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/rope/grappling_rope.hpp"
#include "game/systems/es_player_control.hpp"
#include "game/ui/uiw_gameplay.hpp"

// Every allocation of the program goes through here while counting is on.
namespace {
std::atomic<long> g_allocations{0};
bool g_counting = false;
}  // namespace

// Out of line, so that the compiler does not pair the malloc inside with deletes it inlines elsewhere.
[[gnu::noinline]] void* operator new(std::size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Counting {
  Counting() {
    g_allocations = 0;
    g_counting = true;
  }
  ~Counting() { g_counting = false; }
};

// The shipped game at the start of a round of the training level, the hero on its perch with the
// player's finger down, the aim held on another perch; a shot rope and a web drawn beside.
struct Scene {
  std::unique_ptr<game::GameApp> app;
  game::ESPlayerControl* control = nullptr;
  game::MCamera* camera = nullptr;
  std::vector<game::GrapplingRope*> ropes;

  ~Scene() { engine::Input::Reset(); }
  Scene() {
    engine::Log::SetConsoleEnabled(false);
    engine::Input::Reset();  // a finger of the last scene's is still down
    game::GameOptions o;
    o.headless = true;
    o.dataDir = "memory";
    o.seed = 5;
    app = std::make_unique<game::GameApp>(o);
    Run([] { return game::AtMainMenu(); }, 20.0);
    auto* game = corvane::Managers::Resolve<game::MGame>();
    auto* world = corvane::Managers::Resolve<game::MWorld>();
    camera = corvane::Managers::Resolve<game::MCamera>();
    if (!game || !world || !camera) throw std::runtime_error("the game did not start");
    game->LaunchRound().Forget();
    Run([&] {
      auto* window = corvane::UIM::ResolveUIEntity<game::UIWGameplay>();
      return world->Player.Value() && Hero().CurrentPlacement && window && window->gameObject().activeInHierarchy();
    }, 5.0);
    app->engine().RunFrames(10);
    const auto systems = app->engine().activeScene().FindComponents<game::ESPlayerControl>();
    if (systems.empty()) throw std::runtime_error("no ESPlayerControl");
    control = systems.front();

    // The finger down and the aim on a perch: every frame casts, outlines and sets the markers.
    engine::SceneObject* target = nullptr;
    world->CurrentLevel.Value()->gameObject().ForEachInHierarchy([&](engine::SceneObject& o) {
      if (o.GetName() == "PerchLow") target = &o;
    });
    engine::Vec2 at{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.3f};
    engine::Input::PointerDown(at);
    app->engine().Step();
    at.y += 14.f;
    engine::Input::PointerMove(at);
    app->engine().Step();
    game::AimDrag drag(*camera, target->transform().position(), camera->Config()->minVerticalAngle);
    while (std::optional<engine::Vec2> move = drag.Next(*camera, 1.f / 60.f)) {
      at += *move;
      engine::Input::PointerMove(at);
      app->engine().Step();
    }
    app->engine().RunFrames(3);
    if (!Hero().LastHit.transform) throw std::runtime_error("the aim is on nothing");

    // A shot rope and a web, drawn every frame.
    auto* core = corvane::Managers::Resolve<game::MConfig>()->Core();
    engine::Transform* fire = Hero().gameObject().GetComponent<game::CPlayerShooting>()->FirePoint();
    for (bool web : {false, true}) {
      engine::SceneObject& r = engine::Instantiate(*core->grapplingRopePrefab, &world->CurrentLevel.Value()->transform());
      auto* rope = r.GetComponent<game::GrapplingRope>();
      rope->InitRope(fire, target->transform().position(), web);
      ropes.push_back(rope);
    }
    app->engine().RunFrames(120);  // past every tween and timer the set-up started
  }

  game::CPlayerControl& Hero() const {
    return *corvane::Managers::Resolve<game::MWorld>()->Player.Value()->gameObject().GetComponent<game::CPlayerControl>();
  }
  void Run(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0) && !done(); ++i) app->engine().Step();
    if (!done()) throw std::runtime_error("the game did not get there");
  }
  // The hero's own work of one frame, in the frame's order.
  void HeroFrame() {
    control->OnSystemUpdate();
    camera->OnInputUpdate();
    camera->FollowUpdate();
    for (game::GrapplingRope* r : ropes) r->OnLateUpdate();
  }
};

void BM_HeroSystemsFrame(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 60; ++i) {
    scene.HeroFrame();
    scene.app->engine().Step();
  }
  long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    {
      Counting counting;
      scene.HeroFrame();
      allocations += g_allocations;
    }
    ++frames;
    // The rest of the frame, untimed: the tweens the aim started step and end as in play.
    state.PauseTiming();
    scene.app->engine().Step();
    state.ResumeTiming();
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["rope points"] = scene.ropes[0]->line()->positionCount();
}
// A fixed count: every timed frame is followed by a whole untimed engine frame.
BENCHMARK(BM_HeroSystemsFrame)->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GameFrameAiming(benchmark::State& state) {
  Scene scene;
  scene.app->engine().RunFrames(60);
  long allocations = 0;
  long frames = 0;
  for (auto _ : state) {
    Counting counting;
    scene.app->engine().Step();
    allocations += g_allocations;
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_GameFrameAiming)->Unit(benchmark::kMicrosecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);

// The spawn (or the instantiation) alone is timed, by the clock around the calls; returning the tips
// (or destroying them) is not. A clock read costs about as much as a warmed spawn, so each timed
// stretch holds kBatch of them and the figure is per tip.
constexpr int kBatch = 8;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A warmed tip has flown, as every tip in play has: out of the pool for a frame (its behaviours
// started), then back. kBatch of them wait in the pool afterwards.
void WarmUp(Scene& scene, corvane::MPool& pool, const corvane::MPool::TemplateRef& tmpl) {
  for (int warm = 0; warm < 4; ++warm) {
    std::vector<engine::Transform*> tips;
    for (int i = 0; i < kBatch; ++i) tips.push_back(&pool.Spawn(tmpl, engine::Vec3(0.f), engine::math::Identity()));
    scene.app->engine().Step();
    for (engine::Transform* tip : tips) pool.Despawn(*tip);
  }
}

void BM_SuckerSpawnPooled(benchmark::State& state) {
  Scene scene;
  auto* pool = corvane::Managers::Resolve<corvane::MPool>();
  auto tmpl = corvane::Managers::Resolve<game::MConfig>()->Core()->suckerPrefab;
  WarmUp(scene, *pool, tmpl);
  engine::Transform* tips[kBatch];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) tips[i] = &pool->Spawn(tmpl, engine::Vec3(1.f, 2.f, float(i)), engine::math::Identity());
    state.SetIterationTime(Seconds(start) / kBatch);
    for (int i = kBatch - 1; i >= 0; --i) pool->Despawn(*tips[i]);
  }
}
BENCHMARK(BM_SuckerSpawnPooled)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SuckerInstantiate(benchmark::State& state) {
  Scene scene;
  auto tmpl = corvane::Managers::Resolve<game::MConfig>()->Core()->suckerPrefab;
  engine::SceneObject* tips[kBatch];
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i)
      tips[i] = &engine::Instantiate(*tmpl, engine::Vec3(1.f, 2.f, float(i)), engine::math::Identity());
    state.SetIterationTime(Seconds(start) / kBatch);
    for (int i = kBatch - 1; i >= 0; --i) engine::Engine::DestroyNow(*tips[i]);
  }
}
BENCHMARK(BM_SuckerInstantiate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The round trip a shot makes of its tip: from the pool and back, against made and destroyed.
void BM_SuckerRoundTripPooled(benchmark::State& state) {
  Scene scene;
  auto* pool = corvane::Managers::Resolve<corvane::MPool>();
  auto tmpl = corvane::Managers::Resolve<game::MConfig>()->Core()->suckerPrefab;
  WarmUp(scene, *pool, tmpl);
  long allocations = 0;
  for (auto _ : state) {
    Counting counting;
    pool->Despawn(pool->Spawn(tmpl, engine::Vec3(1.f, 2.f, 3.f), engine::math::Identity()));
    allocations += g_allocations;
  }
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SuckerRoundTripPooled)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SuckerRoundTripInstantiated(benchmark::State& state) {
  Scene scene;
  auto tmpl = corvane::Managers::Resolve<game::MConfig>()->Core()->suckerPrefab;
  long allocations = 0;
  for (auto _ : state) {
    Counting counting;
    engine::Engine::DestroyNow(engine::Instantiate(*tmpl, engine::Vec3(1.f, 2.f, 3.f), engine::math::Identity()));
    allocations += g_allocations;
  }
  state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SuckerRoundTripInstantiated)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

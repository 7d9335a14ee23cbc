// The per-run state of an engine: what one engine registers ends with it, in one order, and nothing of
// it reaches the engine built after it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/behaviour.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/engine_service.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/session.hpp"

namespace engine {
namespace {

std::vector<std::string> g_trace;

// Made with the engine it serves, as the physics world is.
struct EngineBound {
  explicit EngineBound(Engine& e) : engine(&e) {}
  Engine* engine;
};

struct Marker {
  int value = 0;
};

// Ends after the ones registered after it; reports what it still sees as it goes.
struct Older {
  ~Older() { g_trace.push_back("older"); }
};
struct Newer {
  explicit Newer(Session& s) : session(&s) {}
  ~Newer() {
    g_trace.push_back(std::string("newer (older ") + (session->Find<Older>() ? "alive" : "gone") + ", engine " +
                      (Engine::TryCurrent() ? "current" : "gone") + ")");
    try {
      session->Get<Marker>();
      g_trace.push_back("made a registration while closing");
    } catch (const std::logic_error&) {
      g_trace.push_back("registration refused while closing");
    }
  }
  Session* session;
};

// A hook that reports when the engine drops it.
struct HookOwned {
  ~HookOwned() { g_trace.push_back("hook"); }
};

class Witness : public Behaviour {
  ENGINE_OBJECT(Witness, Behaviour)
 public:
  void OnDestroy() override {
    Engine* e = Engine::TryCurrent();
    g_trace.push_back(std::string("object (older ") + (e && e->session().Find<Older>() ? "alive" : "gone") + ")");
  }
};

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    Log::SetConsoleEnabled(false);
    g_trace.clear();
  }
};

TEST_F(SessionTest, ARunEndsInTheDocumentedOrder) {
  {
    Engine engine;
    engine.CreateObject("Witness").AddComponent<Witness>();
    engine.session().Get<Older>();
    engine.session().Get<Newer>(engine.session());
    auto owned = std::make_shared<HookOwned>();
    engine.AddHook(FrameStage::Update, 0, [owned] {});
    owned.reset();
    engine.RunFrames(2);
  }
  const std::vector<std::string> expected = {
      "object (older alive)",                   // objects first, every registration still answers
      "hook",                                   // then the hooks
      "newer (older alive, engine gone)",       // then the registrations, newest first
      "registration refused while closing",
      "older",
  };
  EXPECT_EQ(g_trace, expected);
}

TEST_F(SessionTest, ReplaceHandsBackThePreviousAndTheNewOneCountsAsNewest) {
  {
    Engine engine;
    Session& s = engine.session();
    EXPECT_EQ(s.Replace<Marker>(std::make_unique<Marker>(Marker{1})), nullptr);
    s.Get<Older>();
    // Replaced after Older was made: it now ends before Older would see it go.
    std::unique_ptr<Marker> previous = s.Replace<Marker>(std::make_unique<Marker>(Marker{2}));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(previous->value, 1);
    EXPECT_EQ(s.Get<Marker>().value, 2);
    EXPECT_EQ(s.Replace<Marker>(nullptr)->value, 2);
    EXPECT_EQ(s.Find<Marker>(), nullptr);
  }
  EXPECT_EQ(g_trace, std::vector<std::string>{"older"});
}

TEST_F(SessionTest, NothingOfOneRunReachesTheNext) {
  // The same storage for both engines: a check that compares engine addresses would be fooled.
  std::optional<Engine> engine;
  engine.emplace();
  const std::uint64_t firstId = engine->session().id();
  engine->session().Get<Marker>().value = 7;
  EngineBound& bound = EngineService<EngineBound>::Get();
  EXPECT_EQ(bound.engine, &*engine);
  engine.reset();

  // Between runs there is nothing to find.
  EXPECT_EQ(EngineService<EngineBound>::TryGet(), nullptr);
  EXPECT_THROW(EngineService<EngineBound>::Get(), std::logic_error);

  engine.emplace();
  EXPECT_NE(engine->session().id(), firstId);
  EXPECT_NE(engine->session().id(), 0u);
  EXPECT_EQ(engine->session().Find<Marker>(), nullptr);
  EXPECT_EQ(EngineService<EngineBound>::TryGet(), nullptr);
  engine.reset();
}

}  // namespace
}  // namespace engine

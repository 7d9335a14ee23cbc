/*
 * Follows the Singleton accessor through an engine's life: creation on first access, use of an
 * instance already in the scene, shutdown when the instance is destroyed or the application quits,
 * and a fresh start with the next engine. Registry counts its own creations and asks for itself
 * while being created, which shows whether a second instance was made. After shutdown an access
 * returns null and logs the kGone warning, so the tests count that line.
 */
#include "framework/utilities/singleton.hpp"

#include <gtest/gtest.h>

#include "tests/support/engine_fixture.hpp"

namespace singletontest {

class Registry final : public corvane::Singleton<Registry> {
  ENGINE_OBJECT(Registry, corvane::Singleton<Registry>)

 public:
  void OnCreate() override {
    ++creations;
    // Re-entrant access from the instance's own creation sees the instance, not a second one.
    seenFromCreate = Instance();
  }
  int creations = 0;
  Registry* seenFromCreate = nullptr;
};

using engine::LogLevel;
// The warning uses the qualified class name, while the created object is named plain "Registry".
constexpr const char* kGone = "[Singleton] Instance 'singletontest::Registry' already destroyed. Returning null.";

class SingletonTest : public engine::testing::EngineTest {};

TEST_F(SingletonTest, FirstAccessCreatesOnePersistentInstanceNamedAfterTheClass) {
  Registry* a = Registry::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Registry::Instance(), a);
  EXPECT_EQ(a->creations, 1);
  EXPECT_EQ(a->seenFromCreate, a);
  EXPECT_EQ(a->gameObject().GetName(), "Registry");
  EXPECT_EQ(a->gameObject().scene(), &engine().persistentScene());
  // Two accesses from here and one from within OnCreate still leave a single root.
  EXPECT_EQ(engine().persistentScene().rootCount(), 1);
}

TEST_F(SingletonTest, AnInstanceAlreadyInTheSceneIsTaken) {
  auto& placed = engine().CreateObject("Placed").AddComponent<Registry>();
  EXPECT_EQ(Registry::Instance(), &placed);
  // Nothing was added to the persistent scene: the placed component was used as it stands.
  EXPECT_EQ(engine().persistentScene().rootCount(), 0);
}

TEST_F(SingletonTest, DestroyingTheInstanceShutsTheAccessorDownForTheRestOfTheRun) {
  Registry* a = Registry::Instance();
  engine::Engine::DestroyNow(a->gameObject());
  log().Clear();
  EXPECT_EQ(Registry::Instance(), nullptr);
  EXPECT_EQ(Registry::Instance(), nullptr);
  // The warning is repeated for each access, not given once per run.
  EXPECT_EQ(log().Count(kGone), 2u);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, kGone));
  // Not even a fresh one placed in the scene revives it.
  engine().CreateObject("Late").AddComponent<Registry>();
  EXPECT_EQ(Registry::Instance(), nullptr);
}

TEST_F(SingletonTest, ApplicationQuitShutsTheAccessorDown) {
  ASSERT_NE(Registry::Instance(), nullptr);
  engine().RequestQuit();
  EXPECT_EQ(Registry::Instance(), nullptr);
  EXPECT_EQ(log().Count(kGone), 1u);
}

// Uses no fixture because it has to end one engine and start another itself.
TEST(SingletonSessionTest, ANewEngineStartsWithAFreshAccessor) {
  // Declared outside both engine scopes, so it also hears what is logged while they are torn down.
  engine::LogCapture capture;
  engine::Log::SetConsoleEnabled(false);
  {
    engine::Engine first;
    ASSERT_NE(Registry::Instance(), nullptr);
  }  // destroying the engine destroys the instance: shut down for that run
  {
    engine::Engine second;
    Registry* fresh = Registry::Instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->creations, 1);
  }
  EXPECT_EQ(capture.Count(kGone), 0u);
}

}  // namespace singletontest

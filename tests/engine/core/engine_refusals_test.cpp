// Misuse of the engine that a build without asserts used to let through (a second engine, a missing
// engine, a transform destroyed on its own): refused in every build, with the engine left as it was.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/core/transform.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using EngineRefusalTest = testing::EngineTest;

TEST_F(EngineRefusalTest, ASecondEngineIsRefusedAndTheFirstRunsOn) {
  engine().CreateObject("Keeper");
  Frames(3);
  const int frames = Time::frameCount();
  try {
    Engine second;
    ADD_FAILURE() << "a second engine was built";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "one Engine at a time: destroy the previous one first");
  }
  EXPECT_EQ(&Engine::Current(), &engine());
  EXPECT_EQ(Time::frameCount(), frames) << "the refused engine reset the running one's time";
  ASSERT_EQ(engine().activeScene().rootCount(), 1);
  EXPECT_EQ(engine().activeScene().GetRoot(0).GetName(), "Keeper");
  Frames(1);
  EXPECT_EQ(Time::frameCount(), frames + 1);
}

TEST(EngineRefusalNoEngineTest, CurrentWithoutAnEngineRaises) {
  ASSERT_EQ(Engine::TryCurrent(), nullptr);
  try {
    Engine::Current();
    ADD_FAILURE() << "Current() answered without an engine";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "no Engine: construct one first");
  }
  // Deferred destruction asks for the current engine too.
  SceneObject detached("Loose");
  EXPECT_THROW(Engine::Destroy(detached), std::logic_error);
}

TEST_F(EngineRefusalTest, ATransformIsNeverDestroyedOnItsOwn) {
  struct Case {
    const char* why;
    void (*destroy)(Object&);
  };
  const Case cases[] = {
      {"deferred to the end of the frame", &Engine::Destroy},
      {"at once", &Engine::DestroyNow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log().Clear();
    SceneObject& crate = engine().CreateObject("Crate");
    SceneObject& lid = engine().CreateObject("Lid");
    lid.transform().SetParent(&crate.transform(), false);
    const int components = crate.componentCount();

    c.destroy(crate.transform());
    Frames(1);

    EXPECT_TRUE(log().Contains(LogLevel::Error, "Cannot destroy the transform of 'Crate' on its own: destroy its object instead"));
    ASSERT_EQ(crate.componentCount(), components);
    bool listed = false;
    for (int i = 0; i < crate.componentCount(); ++i) listed = listed || &crate.GetComponentAt(i) == &crate.transform();
    EXPECT_TRUE(listed) << "the transform left its object's components";
    EXPECT_EQ(lid.transform().parent(), &crate.transform());
    // The object itself still goes the ordinary way.
    Ref<SceneObject> alive(&crate);
    Engine::Destroy(crate);
    Frames(1);
    EXPECT_FALSE(alive);
  }
}

}  // namespace
}  // namespace engine

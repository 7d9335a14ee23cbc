#include "game/app_core/app_core.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "framework/core/ecs/base_system.hpp"
#include "framework/core/ecs/system_attributes.hpp"
#include "framework/core/ecs/systems_container.hpp"
#include "tests/support/engine_fixture.hpp"

namespace game::app_core_test {

class ESMarkedForStartUp final : public corvane::BaseSystem {
  ENGINE_OBJECT(ESMarkedForStartUp, corvane::BaseSystem)
  CORVANE_REGISTER_AUTOMATICALLY()
};

class AppCoreTest : public engine::testing::EngineTest {};

// The game scene holds the start-up driver first and a system marked for automatic registration after
// it: the registration waits until the whole scene is there, so the placed system is the one catalogued,
// once, and none is added beside it.
TEST_F(AppCoreTest, AutomaticRegistrationRunsOnceTheWholeSceneHasLoaded) {
  engine().SetSceneLoader([](const std::string&, std::vector<std::unique_ptr<engine::SceneObject>>& roots) {
    auto core = std::make_unique<engine::SceneObject>("AppCore");
    core->AddComponent<AppCore>().SetEnabled(false);  // created, but its start sequence is not under test
    roots.push_back(std::move(core));
    auto systems = std::make_unique<engine::SceneObject>("Systems");
    systems->AddComponent<ESMarkedForStartUp>();
    roots.push_back(std::move(systems));
    return true;
  });
  ASSERT_TRUE(engine().LoadScene("MainScene"));
  Frames(1);
  EXPECT_TRUE(log().Lines(engine::LogLevel::Error).empty()) << log().Lines(engine::LogLevel::Error).front();
  EXPECT_TRUE(log().Contains(engine::LogLevel::Info, "System game::app_core_test::ESMarkedForStartUp is already registered."))
      << (log().Lines().empty() ? std::string("no log line") : log().Lines().front());
  corvane::SystemsContainer* container = corvane::SystemsContainer::Instance();
  ASSERT_NE(container, nullptr);
  EXPECT_TRUE(container->CheckIfSystemCataloged<ESMarkedForStartUp>());
  EXPECT_EQ(container->gameObject().GetComponent<ESMarkedForStartUp>(), nullptr);
  engine::SceneObject* placed = engine().activeScene().Find("Systems");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->GetComponents<ESMarkedForStartUp>().size(), 1u);
}

}  // namespace game::app_core_test

/*
 * Checks loading a scene by name through the engine, with the scene loader installed over the
 * fixture's asset database. One test follows a successful load into the active scene, including
 * template instances and the references between objects. The other makes loads fail, through a
 * missing file or a refused name, and checks that the running scene stays and what is logged.
 */
#include <gtest/gtest.h>

#include "engine/content/scene_loader.hpp"
#include "engine/core/engine.hpp"
#include "tests/engine/content/content_fixture.hpp"

namespace engine::testing {
namespace {

class SceneLoaderTest : public ContentTest {
 protected:
  SceneLoaderTest() { content::InstallSceneLoader(engine(), assets()); }
};

TEST_F(SceneLoaderTest, LoadsASceneByNameWithTemplateInstances) {
  ASSERT_TRUE(engine().LoadScene("Arena")) << ::testing::PrintToString(log().Lines());
  Scene& scene = engine().activeScene();
  EXPECT_EQ(scene.name(), "Arena");
  ASSERT_EQ(scene.rootCount(), 2);
  EXPECT_EQ(scene.GetRoot(0).GetName(), "Camera");
  EXPECT_EQ(scene.GetRoot(1).GetName(), "Soldier");
  EXPECT_EQ(scene.GetRoot(1).transform().position(), Vec3(4.f, 0.f, 0.f));
  // A scene's references start with a root's name.
  EXPECT_EQ(scene.GetRoot(0).GetComponent<ContentProbe>()->target.Get(), scene.Find("Soldier/Hands/LeftGun"));
  // Every object was created before the call returned; inactive ones wait for their activation.
  auto* marker = scene.Find("Soldier/Hands/LeftGun")->GetComponent<ContentMarker>();
  EXPECT_EQ(marker->events, (std::vector<std::string>{"create", "enable"}));
  EXPECT_TRUE(scene.Find("Soldier/Hands/RightGun")->GetComponent<ContentMarker>()->events.empty());
}

TEST_F(SceneLoaderTest, AFailedLoadKeepsTheSceneThatRuns) {
  ASSERT_TRUE(engine().LoadScene("Arena"));
  // The address is kept because a reloaded Arena would have the same name but a different camera
  // object.
  SceneObject* camera = &engine().activeScene().GetRoot(0);
  // Cleared so that the exact comparison below sees only the lines of the failed loads.
  log().Clear();
  for (const char* name : {"Nowhere", "../Arena", "scenes/Arena", ""}) {
    EXPECT_FALSE(engine().LoadScene(name)) << name;
  }
  EXPECT_EQ(engine().activeScene().name(), "Arena");
  EXPECT_EQ(&engine().activeScene().GetRoot(0), camera);
  // Four names give five lines: the missing file is reported once for the file and once for the
  // scene, a refused name only once.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (std::vector<std::string>{
                "scenes/Nowhere.scene.json: missing file 'scenes/Nowhere.scene.json'",
                "Cannot load scene 'Nowhere'",
                "Cannot load scene '../Arena': a scene name names a file in scenes/, without a path",
                "Cannot load scene 'scenes/Arena': a scene name names a file in scenes/, without a path",
                "Cannot load scene '': a scene name names a file in scenes/, without a path",
            }));
}

}  // namespace
}  // namespace engine::testing

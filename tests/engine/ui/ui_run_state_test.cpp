// What is there to draw and to receive pointers belongs to the engine run: a run that ends while its
// cameras, lights, renderers, canvases and event system are enabled leaves none of them to the next.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {
namespace {

bool NothingToDraw() {
  return RenderRegistry::cameras().empty() && RenderRegistry::lights().empty() &&
         RenderRegistry::renderers().empty() && Canvas::rootCanvases().empty() && EventSystem::current() == nullptr;
}

TEST(UiRunStateTest, NothingOfOneRunIsDrawnOrTouchedInTheNext) {
  Log::SetConsoleEnabled(false);
  std::uint64_t firstCameraOrder = 0;
  {
    Engine first;
    SceneObject& o = first.CreateObject("Everything");
    o.AddComponent<Camera>();
    o.AddComponent<Light>();
    o.AddComponent<MeshRenderer>();
    first.CreateObject("Canvas").AddComponent<Canvas>();
    first.CreateObject("EventSystem").AddComponent<EventSystem>();
    first.RunFrames(1);
    ASSERT_FALSE(NothingToDraw());
    firstCameraOrder = RenderRegistry::NextCameraEnableOrder();
  }
  EXPECT_TRUE(NothingToDraw()) << "between runs";
  Engine next;
  EXPECT_TRUE(NothingToDraw()) << "in the next run";
  // The enabling order counts this run's cameras only.
  EXPECT_EQ(RenderRegistry::NextCameraEnableOrder(), 1u);
  EXPECT_GT(firstCameraOrder, 1u);
}

// A level's fog and ambient light are its run's: the next run draws with the defaults.
TEST(UiRunStateTest, LightingAndFogStartFromTheDefaultsInEachRun) {
  Log::SetConsoleEnabled(false);
  const RenderSettings defaults;
  {
    Engine first;
    RenderSettings::Current().fog = true;
    RenderSettings::Current().ambientLight = Color(1.f);
  }
  EXPECT_THROW(RenderSettings::Current(), std::logic_error);
  Engine next;
  EXPECT_FALSE(RenderSettings::Current().fog);
  EXPECT_EQ(RenderSettings::Current().ambientLight, defaults.ambientLight);
}

}  // namespace
}  // namespace engine

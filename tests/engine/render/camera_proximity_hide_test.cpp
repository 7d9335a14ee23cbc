#include "engine/render/camera_proximity_hide.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

// A character of two drawn parts, one switched off by its owner, and the main camera moved about it.
class CameraProximityHideTest : public EngineTest {};

TEST_F(CameraProximityHideTest, PartsHideWhileTheCameraIsCloseAndComeBackAsTheyWere) {
  SceneObject& cam = engine().CreateObject("Camera");
  cam.SetTag("MainCamera");
  cam.AddComponent<Camera>();
  SceneObject& body = engine().CreateObject("Body");
  auto& a = body.CreateChild("A").AddComponent<MeshRenderer>();
  auto& b = body.CreateChild("B").AddComponent<MeshRenderer>();
  b.SetEnabled(false);
  SceneObject& head = body.CreateChild("Head");
  head.transform().SetLocalPosition({0.f, 1.5f, 0.f});
  auto& hide = body.AddComponent<CameraProximityHide>();
  hide.SetPoint(&head.transform());
  hide.SetDistance(1.f);

  struct Step {
    Vec3 camera;
    bool hidden;
  } steps[] = {
      {{0.f, 1.5f, -3.f}, false},   // 3 m from the head
      {{0.f, 1.5f, -0.9f}, true},   // inside the metre
      {{0.f, 0.f, -0.9f}, false},   // close to the feet, 1.7 m from the head: the head is what counts
      {{0.2f, 1.6f, 0.f}, true},
      {{0.f, 1.5f, -1.f}, false},   // at exactly the distance: shown
  };
  for (const Step& s : steps) {
    cam.transform().SetPosition(s.camera);
    Frames(1);
    EXPECT_EQ(hide.hidden(), s.hidden) << s.camera.z;
    EXPECT_EQ(a.enabled(), !s.hidden);
    EXPECT_FALSE(b.enabled()) << "a part its owner switched off stays off";
  }
  cam.transform().SetPosition({0.f, 1.5f, -0.5f});
  Frames(1);
  ASSERT_FALSE(a.enabled());
  hide.SetEnabled(false);
  EXPECT_TRUE(a.enabled()) << "disabled, it shows what it hid";
}

}  // namespace
}  // namespace engine::testing

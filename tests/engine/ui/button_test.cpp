// button.hpp comes first: it must compile on its own.
#include "engine/ui/button.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine::testing {
namespace {

class ButtonTest : public EngineTest {};

TEST_F(ButtonTest, TargetGraphicIsTheOwnGraphicUntilSet) {
  SceneObject& a = engine().CreateObject("A");
  Image& own = a.AddComponent<Image>();
  Button& button = a.AddComponent<Button>();
  // No target has been set yet, so the button answers with the Image on its own object.
  EXPECT_EQ(button.targetGraphic(), &own);
  SceneObject& b = engine().CreateObject("B");
  Image& other = b.AddComponent<Image>();
  // The target may sit on another object, and once set it takes precedence over the button's own
  // Image.
  button.SetTargetGraphic(&other);
  EXPECT_EQ(button.targetGraphic(), &other);
}

}  // namespace
}  // namespace engine::testing

#pragma once
// The engine fixture plus helpers for framework tests: objects built whole (components first, then
// adopted by the scene, as content is).

#include <memory>
#include <string>
#include <utility>

#include "engine/async/task.hpp"
#include "engine/core/scene_object.hpp"
#include "tests/support/engine_fixture.hpp"

namespace corvane::testing {

class CorvaneTest : public engine::testing::EngineTest {
 protected:
  // A live object holding new components of the given types, whose lifecycle runs only once all are
  // attached (the way a template or a scene is instantiated).
  template <class... C>
  engine::SceneObject& Spawn(std::string name) {
    auto object = std::make_unique<engine::SceneObject>(std::move(name));
    (object->AddComponent<C>(), ...);
    return engine().activeScene().Adopt(std::move(object));
  }
};

}  // namespace corvane::testing

#include "game/level/level_check.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/content_root.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/character_joint.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "game/components/c_player_control.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/level/game_content_check.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::SceneObject;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

class LevelCheckTest : public ServicesTest {
 protected:
  SceneObject& Training() {
    auto tmpl = assets().Load<engine::Template>("levels/training.prefab.json");
    EXPECT_NE(tmpl, nullptr);
    SceneObject& root = engine::Instantiate(*tmpl);
    Frames(1);
    return root;
  }
  static SceneObject* Find(SceneObject& root, const std::string& name) {
    SceneObject* found = nullptr;
    root.ForEachInHierarchy([&](SceneObject& o) {
      if (!found && o.GetName() == name) found = &o;
    });
    return found;
  }
};

TEST_F(LevelCheckTest, TheShippedTrainingLevelHasNoProblem) {
  SceneObject& level = Training();
  EXPECT_EQ(Joined(game::LevelCheck::CheckLevel(level)), "");
}

// Each fault, made on a fresh instance of the training level, gives one line naming the object.
TEST_F(LevelCheckTest, EachBrokenInvariantIsOneLineNamingTheObject) {
  struct Case {
    const char* why;
    std::function<void(SceneObject&)> breakIt;
    std::string line;
  } cases[] = {
      {"a missing component",
       [](SceneObject& l) { engine::Engine::DestroyNow(*Find(l, "Hero")->GetComponent<game::CPlayerControl>()); },
       "Training/Hero: the hero has no CPlayerControl"},
      {"a reference the hero needs",
       [](SceneObject& l) { Find(l, "Hero")->GetComponent<game::CPlayerShooting>()->SetFirePoint(nullptr); },
       "Training/Hero: the hero's CPlayerShooting names no fire point (_firePoint)"},
      {"a bone that would come apart",
       [](SceneObject& l) { engine::Engine::DestroyNow(*Find(l, "mixamorig:LeftForeArm")->GetComponent<engine::CharacterJoint>()); },
       "Training/Hero/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/"
       "mixamorig:LeftArm/mixamorig:LeftForeArm: the bone body has no CharacterJoint to the body above it"},
      {"no perch under the hero's start",
       [](SceneObject& l) { Find(l, "Hero")->transform().SetPosition({0.f, 3.f, -3.f}); },
       "Training/Hero: no perch under the hero's start (nothing within 1 m below it)"},
      {"a perch collider that resolves to no renderer",
       [](SceneObject& l) {
         SceneObject& perch = *Find(l, "PerchHigh");
         engine::Engine::DestroyNow(*perch.GetComponentDerived<engine::Renderer>());
       },
       "Training/Perches/PerchHigh: the collider in the layer \"Placement\" has no renderer to outline"},
      {"a perch outside its layer",
       [](SceneObject& l) { Find(l, "PerchMid")->SetLayer(0); },
       "Training/Perches/PerchMid: the perch is not in the layer \"Placement\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SceneObject& level = Training();
    c.breakIt(level);
    const auto problems = game::LevelCheck::CheckLevel(level);
    if (c.line.empty()) {
      EXPECT_TRUE(problems.empty()) << Joined(problems);
    } else {
      EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.rfind(c.line, 0) == 0; }))
          << Joined(problems);
      // Every line is about the broken object: nothing else is reported.
      const std::string object = c.line.substr(0, c.line.find(": "));
      for (const std::string& p : problems) EXPECT_EQ(p.rfind(object + ": ", 0), 0u) << p;
    }
    engine::Engine::DestroyNow(level);
  }
}

}  // namespace
}  // namespace gametest

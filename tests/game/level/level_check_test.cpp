/*
 * Runs the level check and the content check on data that should pass and on data broken on
 * purpose, and compares the text they report. The fixture supplies a new training level and the
 * rope reach built from the shipped configs. The table test breaks one thing in each new level and
 * matches the reported lines by their beginning, so the order within a case is make, break, check,
 * destroy. The last two tests need no fixture: they hand a content folder to the content check and
 * read the collected errors, first from a faulty tree, then from the shipped one.
 */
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
#include "engine/physics/rigidbody.hpp"
#include "game/components/c_enemy.hpp"
#include "game/components/c_enemy_control.hpp"
#include "game/components/c_enemy_weapon.hpp"
#include "game/components/c_player_control.hpp"
#include "game/components/c_player_shooting.hpp"
#include "game/configs/camera_config.hpp"
#include "game/configs/core_config.hpp"
#include "game/level/game_content_check.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::SceneObject;

// Ends each problem with a newline, so a failed expectation prints the whole list. An empty list
// gives an empty string, which is what the test of the shipped level compares with.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

class LevelCheckTest : public ServicesTest {
 protected:
  // Each call makes another instance and leaves its removal to the caller. One frame runs before
  // the root is returned, so a case breaks a level that has already been running, not one that is
  // still being set up.
  SceneObject& Training() {
    auto tmpl = assets().Load<engine::Template>("levels/training.prefab.json");
    EXPECT_NE(tmpl, nullptr);
    SceneObject& root = engine::Instantiate(*tmpl);
    Frames(1);
    return root;
  }
  // The shipped rope's reach, aimed from the shipped camera.
  game::ShotReach Reach() {
    auto core = assets().Load<game::CoreConfig>("configs/core.asset.json");
    auto camera = assets().Load<game::CameraConfig>("configs/camera.asset.json");
    EXPECT_NE(core, nullptr);
    EXPECT_NE(camera, nullptr);
    // A config that failed to load has already been recorded as a failure above. The default reach
    // only lets the test carry on without dereferencing a null config.
    return core && camera ? game::ShotReach::Of(*core, *camera) : game::ShotReach{};
  }
  // Searches only below the given root, the root included, and returns null when nothing has the
  // name. Cases nest two calls to pick a bone of one character, because a bone name alone does not
  // say whose skeleton it belongs to.
  static SceneObject* Find(SceneObject& root, const std::string& name) {
    SceneObject* found = nullptr;
    root.ForEachInHierarchy([&](SceneObject& o) {
      // The walk does not stop at a match, so the test on found is what keeps the first object of
      // that name rather than the last.
      if (!found && o.GetName() == name) found = &o;
    });
    return found;
  }
};

TEST_F(LevelCheckTest, TheShippedTrainingLevelHasNoProblem) {
  SceneObject& level = Training();
  EXPECT_EQ(Joined(game::LevelCheck::CheckLevel(level, Reach())), "");
}

// Each fault, made on a fresh instance of the training level, gives one line naming the object.
TEST_F(LevelCheckTest, EachBrokenInvariantIsOneLineNamingTheObject) {
  // The line is the beginning of the expected problem, not necessarily all of it, so a row may
  // leave off a long ending. The function receives the root of a level made for that row alone.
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
       [](SceneObject& l) { engine::Engine::DestroyNow(*Find(*Find(l, "Hero"), "mixamorig:LeftForeArm")->GetComponent<engine::CharacterJoint>()); },
       "Training/Hero/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:LeftShoulder/"
       "mixamorig:LeftArm/mixamorig:LeftForeArm: the bone body has no CharacterJoint to the body above it"},
      {"no perch under the hero's start",
       [](SceneObject& l) { Find(l, "Hero")->transform().SetPosition({0.f, 3.f, -3.f}); },
       "Training/Hero: no perch under the hero's start (nothing within 1 m below it)"},
      {"a perch collider that resolves to no renderer",
       [](SceneObject& l) {
         // Only the renderer goes. The collider stays in its layer, so the check still comes
         // across it and finds nothing to outline. The removal is immediate because the check
         // follows with no frame in between.
         SceneObject& perch = *Find(l, "PerchHigh");
         engine::Engine::DestroyNow(*perch.GetComponentDerived<engine::Renderer>());
       },
       "Training/Perches/PerchHigh: the collider in the layer \"Placement\" has no renderer to outline"},
      {"a perch outside its layer",
       [](SceneObject& l) { Find(l, "PerchMid")->SetLayer(0); },
       "Training/Perches/PerchMid: the perch is not in the layer \"Placement\""},
      {"a perch no rope shot reaches (beyond the north wall, far from every other)",
       [](SceneObject& l) { Find(l, "PerchWest")->transform().SetPosition({0.f, 1.f, 40.f}); },
       "Training/Perches/PerchWest: no rope shot reaches the perch from the start or a perch reached from it "
       "(the aim reaches 24 m from the camera, 6 m behind the hero; each perch in plain sight)"},
      {"a perch hidden behind a wall",
       [](SceneObject& l) {
         // The wall is centred at x 12 with a scale of 0.5 along x, and the perch is put at x 14.
         // Both are at z 6, so the wall stands 2 m west of the perch and cuts the line of sight
         // from that side. Distance is not the fault tested here.
         SceneObject& wall = *Find(l, "WallEast");
         wall.transform().SetPosition({12.f, 5.f, 6.f});
         wall.transform().SetLocalScale({0.5f, 10.f, 10.f});
         Find(l, "PerchMid")->transform().SetPosition({14.f, 1.f, 6.f});
       },
       "Training/Perches/PerchMid: no rope shot reaches the perch"},
      {"a guard without its config",
       [](SceneObject& l) { Find(l, "SentryA")->GetComponent<game::CEnemy>()->SetConfig(nullptr); },
       "Training/Enemies/SentryA: the enemy names no EnemyConfig (_config)"},
      {"a guard without its eye",
       [](SceneObject& l) { Find(l, "SentryB")->GetComponent<game::CEnemy>()->SetVisionEye(nullptr); },
       "Training/Enemies/SentryB: the enemy names no vision eye (_visionEye)"},
      {"a guard without its alert marker",
       [](SceneObject& l) { Find(l, "SentryA")->GetComponent<game::CEnemy>()->SetAlert(nullptr); },
       "Training/Enemies/SentryA: the enemy names no alert marker (_alert)"},
      {"a guard without a head body",
       [](SceneObject& l) {
         engine::Engine::DestroyNow(*Find(*Find(l, "SentryB"), "mixamorig:Head")->GetComponent<engine::Rigidbody>());
       },
       "Training/Enemies/SentryB: the enemy has no ragdoll head body: the aim assist has nothing to lock onto"},
      {"a guard without a gun",
       [](SceneObject& l) {
         // The gun is switched off, not destroyed: the check accepts only an active object, so an
         // inactive gun has to count as none.
         SceneObject& sentry = *Find(l, "SentryA");
         sentry.GetComponentInChildren<game::CEnemyWeapon>()->gameObject().SetActive(false);
       },
       "Training/Enemies/SentryA: the enemy has no gun below it (an active object with CEnemyWeapon)"},
      {"a patrol without a route",
       [](SceneObject& l) {
         // The list of points is left empty while the patrol flag is set; it is the two together
         // that the check reports.
         game::PatrolData patrol;
         patrol.isPatrol = true;
         Find(l, "SentryB")->GetComponent<game::CEnemyControl>()->SetPatrolData(patrol);
       },
       "Training/Enemies/SentryB: the enemy patrols (isPatrol) but its route has no points"},
      {"a guard standing off the navigation mesh (on top of the beam)",
       [](SceneObject& l) { Find(l, "SentryB")->transform().SetPosition({-2.f, 7.75f, 6.f}); },
       "Training/Enemies/SentryB: the enemy does not stand on the navigation mesh (its agent would stay off it)"},
      {"a waypoint off the navigation mesh (up under the beam)",
       [](SceneObject& l) {
         // Waypoints are counted from 0 in the message. Point 0 is the guard's own place, which is
         // on the mesh, and point 1 is the perch on the beam, so the line must name waypoint 1 and
         // leave point 0 alone.
         game::PatrolData patrol;
         patrol.isPatrol = true;
         patrol.points.push_back({engine::Ref<engine::Transform>(&Find(l, "SentryA")->transform()), 1.f});
         patrol.points.push_back({engine::Ref<engine::Transform>(&Find(l, "PerchBeam")->transform()), 1.f});
         Find(l, "SentryA")->GetComponent<game::CEnemyControl>()->SetPatrolData(patrol);
       },
       "Training/Enemies/SentryA: waypoint 1 of the route (Training/Perches/PerchBeam) is not on the navigation mesh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SceneObject& level = Training();
    c.breakIt(level);
    const auto problems = game::LevelCheck::CheckLevel(level, Reach());
    if (c.line.empty()) {
      EXPECT_TRUE(problems.empty()) << Joined(problems);
    } else {
      // Searching backwards from position 0 can match only at the very start, so this asks whether
      // the problem begins with the expected line.
      EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) { return p.rfind(c.line, 0) == 0; }))
          << Joined(problems);
      // Every line is about the broken object: nothing else is reported.
      const std::string object = c.line.substr(0, c.line.find(": "));
      // The object's path ends at the first colon followed by a space. Bone names such as
      // mixamorig:Head hold a colon without a space, so they are not cut. Adding the separator
      // back keeps Training/Hero from also matching a line about one of its children. Several
      // lines about the same object are allowed.
      for (const std::string& p : problems) EXPECT_EQ(p.rfind(object + ": ", 0), 0u) << p;
    }
    // Removed at once, so that the next case's level does not share the scene with this one's
    // walls, perches and guards.
    engine::Engine::DestroyNow(level);
  }
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The content check reports, for a tree, what MWorld would refuse and what the camera lacks: one error
// per problem with the file it is in.
TEST(GameContentCheckTest, ABrokenTreeReportsEachProblemWithItsFile) {
  engine::Log::SetConsoleEnabled(false);
  engine::ContentDiagnostics errors;
  const int checked = game::CheckGameContent(std::string(CORVANE_TEST_DATA) + "/game/level/fixtures/content", errors);
  EXPECT_EQ(checked, 2) << "the level of the list and the scene";
  // Eight lines come from the level and two from the scene. Each is the file's path within the
  // tree, then the object, then the problem.
  const std::vector<std::string> expected = {
      "levels/no_perch.prefab.json: NoPerch/Hero: the hero has no CPlayerView",
      "levels/no_perch.prefab.json: NoPerch/Hero: the hero has no CPlayerControl",
      "levels/no_perch.prefab.json: NoPerch/Hero: the hero has no CPlayerShooting",
      "levels/no_perch.prefab.json: NoPerch/Hero: the hero's root has no collider (bullets hit it, as a trigger)",
      "levels/no_perch.prefab.json: NoPerch/Hero: the hero has no CCharacterRagdoll",
      "levels/no_perch.prefab.json: NoPerch/Hero: no perch under the hero's start (nothing within 1 m below it)",
      "levels/no_perch.prefab.json: NoPerch/Ghost: the collider in the layer \"Placement\" has no renderer to outline "
      "(its own, a parent's or its enemy's mesh)",
      "levels/no_perch.prefab.json: NoPerch/Ghost: the collider is tagged \"Placement\" but carries no VuvovuVavPlacement",
      "scenes/NoCamera.scene.json: MCamera: MCamera names no CameraConfig (_cConfig)",
      "scenes/NoCamera.scene.json: MCamera: MCamera names no main camera (_mainCamera)",
  };
  // The lists are compared whole, so a missing, additional or reordered line fails. A change to
  // the order in which the checks run has to be made here too.
  EXPECT_EQ(errors.Lines(), expected);
}

// The shipped tree passes: what the game plays is what the check lets through.
TEST(GameContentCheckTest, TheShippedContentHasNoProblem) {
  engine::Log::SetConsoleEnabled(false);
  engine::ContentDiagnostics errors;
  // A tree in which nothing was found to check would also give no errors. The lower bound rules
  // that out, while still letting content be added without a change here.
  EXPECT_GE(game::CheckGameContent(engine::ContentRoot::DefaultDir(), errors), 6);
  EXPECT_TRUE(errors.empty()) << Joined(errors.Lines());
}

}  // namespace
}  // namespace gametest

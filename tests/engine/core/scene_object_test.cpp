// Calls a caller can get wrong on the scene graph: each is refused in every build, naming what was
// refused, and leaves the hierarchy as it was.
#include "engine/core/scene_object.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/scene.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/refusal.hpp"

namespace engine::testing {
namespace {

class SceneObjectTest : public EngineTest {
 protected:
  // Root/A/B/C
  SceneObjectTest()
      : root_(engine().CreateObject("Root")),
        a_(root_.CreateChild("A")),
        b_(a_.CreateChild("B")),
        c_(b_.CreateChild("C")) {
    log().Clear();
  }

  // Each object under its parent, as the fixture built them.
  void ExpectTheHierarchyAsBuilt() {
    EXPECT_EQ(root_.parent(), nullptr);
    EXPECT_EQ(a_.parent(), &root_);
    EXPECT_EQ(b_.parent(), &a_);
    EXPECT_EQ(c_.parent(), &b_);
    EXPECT_EQ(root_.childCount(), 1);
    EXPECT_EQ(a_.childCount(), 1);
    EXPECT_EQ(b_.childCount(), 1);
    EXPECT_EQ(c_.childCount(), 0);
    for (SceneObject* o : {&root_, &a_, &b_, &c_}) EXPECT_TRUE(o->IsLive()) << o->GetName();
    int visited = 0;
    root_.ForEachInHierarchy([&](SceneObject&) { ++visited; });
    EXPECT_EQ(visited, 4);
  }

  SceneObject& root_;
  SceneObject& a_;
  SceneObject& b_;
  SceneObject& c_;
};

TEST_F(SceneObjectTest, HierarchyPathNamesTheObjectFromItsRoot) {
  EXPECT_EQ(c_.HierarchyPath(), "Root/A/B/C");
  EXPECT_EQ(root_.HierarchyPath(), "Root");
}

TEST_F(SceneObjectTest, SetParentOntoItselfOrADescendantIsRefusedNamingBothAndChangesNothing) {
  struct Case {
    SceneObject* parent;
    std::string line;
  };
  const std::vector<Case> cases = {
      {&a_, "SetParent refused: 'Root/A' cannot be parented to 'Root/A', itself"},
      {&b_, "SetParent refused: 'Root/A' cannot be parented to 'Root/A/B', one of its own descendants"},
      // Deeper than a child: the whole chain up from the new parent is walked.
      {&c_, "SetParent refused: 'Root/A' cannot be parented to 'Root/A/B/C', one of its own descendants"},
  };
  for (const Case& c : cases) {
    log().Clear();
    EXPECT_REFUSED(a_.SetParent(c.parent), "SetParent onto the object itself or one of its descendants");
    if (!kAssertsFire) {
      EXPECT_EQ(log().Lines(LogLevel::Error), std::vector<std::string>{c.line});
    }
    ExpectTheHierarchyAsBuilt();
  }
  // The hierarchy is whole: frames run and a valid move still works.
  Frames(2);
  c_.SetParent(&root_);
  EXPECT_EQ(c_.parent(), &root_);
  EXPECT_EQ(b_.childCount(), 0);
}

TEST_F(SceneObjectTest, SetParentOfADetachedRootIsRefusedAndLeavesItWithItsOwner) {
  auto loose = std::make_unique<SceneObject>("Loose");
  SceneObject& below = loose->CreateChild("Below");
  EXPECT_REFUSED(loose->SetParent(&a_), "SetParent on a detached root: use AddChild or Scene::Adopt");
  if (!kAssertsFire) {
    EXPECT_EQ(log().Lines(LogLevel::Error),
              std::vector<std::string>{"SetParent refused: 'Loose' is a detached root (in no scene, owned by whoever "
                                       "built it): hand it over with AddChild or Scene::Adopt"});
  }
  EXPECT_EQ(loose->parent(), nullptr);
  EXPECT_FALSE(loose->IsLive());
  ExpectTheHierarchyAsBuilt();
  // A child of a detached hierarchy has an owner to move from.
  log().Clear();
  below.SetParent(&a_);
  EXPECT_EQ(below.parent(), &a_);
  EXPECT_TRUE(below.IsLive());
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(SceneObjectTest, AddChildRefusesWhatItCannotOwnAndTheCallersHandleKeepsWhatItHeld) {
  // Null.
  EXPECT_REFUSED_THROWING(c_.AddChild(nullptr), std::invalid_argument,
                          "child: AddChild to 'Root/A/B/C' needs an object, got null", "AddChild needs an object");

  // An object its parent owns already: the handle lets go of it, the parent keeps it.
  std::unique_ptr<SceneObject> stray(&c_);
  EXPECT_REFUSED_THROWING(root_.AddChild(std::move(stray)), std::invalid_argument,
                          "child: AddChild to 'Root' takes a detached root, but 'Root/A/B/C' is owned by its parent "
                          "already: re-parent it with SetParent",
                          "AddChild takes a detached root");
  if (!kAssertsFire) {
    EXPECT_EQ(stray, nullptr);
  }
  (void)stray.release();  // asserts on: the refusal ran in the death test's process, not here
  ExpectTheHierarchyAsBuilt();

  // A root the scene owns already.
  std::unique_ptr<SceneObject> root(&root_);
  EXPECT_REFUSED_THROWING(c_.AddChild(std::move(root)), std::invalid_argument,
                          "child: AddChild to 'Root/A/B/C' takes a detached root, but 'Root' is owned by its scene "
                          "already: re-parent it with SetParent",
                          "AddChild takes a detached root");
  (void)root.release();
  ExpectTheHierarchyAsBuilt();

  // The root of the hierarchy the new parent is in: it would own itself. The caller keeps it.
  auto top = std::make_unique<SceneObject>("Top");
  SceneObject& below = top->CreateChild("Below");
  EXPECT_REFUSED_THROWING(below.AddChild(std::move(top)), std::invalid_argument,
                          "child: AddChild to 'Top/Below' of 'Top', which holds it: the hierarchy would own itself",
                          "AddChild of an object's own root");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(below.parent(), top.get());
  EXPECT_EQ(top->childCount(), 1);
  EXPECT_EQ(below.childCount(), 0);
}

TEST_F(SceneObjectTest, AddComponentAndReplaceTransformRefuseNullAndASecondTransform) {
  EXPECT_REFUSED_THROWING(b_.AddComponent(std::unique_ptr<Component>()), std::invalid_argument,
                          "component: AddComponent to 'Root/A/B' needs a component, got null",
                          "AddComponent needs a component");
  EXPECT_REFUSED_THROWING(b_.AddComponent(std::make_unique<Transform>()), std::invalid_argument,
                          "component: 'Root/A/B' has its transform already: replace it with ReplaceTransform",
                          "AddComponent of a transform");
  Transform& before = b_.transform();
  EXPECT_REFUSED_THROWING(b_.ReplaceTransform(nullptr), std::invalid_argument,
                          "transform: ReplaceTransform of 'Root/A/B' needs a transform, got null",
                          "ReplaceTransform needs a transform");
  EXPECT_EQ(b_.componentCount(), 1);
  EXPECT_EQ(&b_.transform(), &before);
  EXPECT_EQ(&b_.GetComponentAt(0), &before);
}

TEST_F(SceneObjectTest, AdoptRefusesNullAndAnObjectThatHasAnOwner) {
  Scene& scene = engine().activeScene();
  const int roots = scene.rootCount();
  EXPECT_REFUSED_THROWING(scene.Adopt(nullptr), std::invalid_argument,
                          "root: scene '" + scene.name() + "' cannot adopt null", "Adopt needs an object");
  std::unique_ptr<SceneObject> stray(&b_);
  EXPECT_REFUSED_THROWING(scene.Adopt(std::move(stray)), std::invalid_argument,
                          "root: scene '" + scene.name() +
                              "' adopts detached roots only, but 'Root/A/B' is owned by its parent already: move it "
                              "with SetParent",
                          "Adopt takes a detached root");
  (void)stray.release();  // asserts on: the refusal ran in the death test's process, not here
  EXPECT_EQ(scene.rootCount(), roots);
  ExpectTheHierarchyAsBuilt();
}

}  // namespace
}  // namespace engine::testing

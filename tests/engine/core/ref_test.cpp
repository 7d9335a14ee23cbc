// A handle whose object is gone is never dereferenced: the dereference is refused in every build.
#include "engine/core/ref.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/refusal.hpp"

namespace engine::testing {
namespace {

// The full text the exception carries. The refusal checks also take a shorter piece of it.
const std::string kDeadRef = "Ref used after its object was destroyed (or while empty): check it first";

// Reads its target's name every frame without checking the handle first.
class Follower final : public Behaviour {
  ENGINE_OBJECT(Follower, Behaviour)

 public:
  Ref<SceneObject> target;
  std::string lastSeen;

 protected:
  void OnUpdate() override { lastSeen = target->GetName(); }
};

class RefTest : public EngineTest {};

TEST_F(RefTest, DereferencingADestroyedOrEmptyHandleIsRefused) {
  SceneObject& o = engine().CreateObject("Target");
  Ref<SceneObject> ref(o);
  EXPECT_EQ(ref->GetName(), "Target");
  Engine::DestroyNow(o);
  EXPECT_REFUSED_THROWING((void)ref->GetName(), DeadRefError, kDeadRef, "Ref used after its object was destroyed");
  // A handle that never had an object is refused just like one whose object was destroyed.
  const Ref<SceneObject> empty;
  EXPECT_REFUSED_THROWING((void)(*empty).GetName(), DeadRefError, kDeadRef, "Ref used after its object was destroyed");
}

TEST_F(RefTest, AHandlerThatDereferencesADeadHandleIsLoggedAndTheFrameGoesOn) {
  SceneObject& target = engine().CreateObject("Target");
  Follower& follower = engine().CreateObject("Follower").AddComponent<Follower>();
  follower.target = Ref<SceneObject>(target);
  Frames(1);
  EXPECT_EQ(follower.lastSeen, "Target");
  // Only the target goes; the follower lives on and uses its dead handle in each later frame.
  Engine::DestroyNow(target);
  log().Clear();
  EXPECT_REFUSED(Frames(2), "Ref used after its object was destroyed");
  // Where asserts fire, the frames ran in the death test's process, so this one has no log lines
  // to count.
  if (kAssertsFire) return;
  // Two frames give two errors. Only one spelling of the unnamed namespace occurs in a given
  // build, so the sum counts each error once.
  EXPECT_EQ(log().Count("Exception in engine::testing::(anonymous namespace)::Follower.OnUpdate: " + kDeadRef) +
                log().Count("Exception in engine::testing::{anonymous}::Follower.OnUpdate: " + kDeadRef),
            2u)
      << (log().Lines().empty() ? "" : log().Lines().front());
  // The dereference threw before the assignment, so the name from the good frame is still there.
  EXPECT_EQ(follower.lastSeen, "Target");
}

}  // namespace
}  // namespace engine::testing

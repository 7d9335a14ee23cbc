/*
 * Drives small behaviours through an engine and checks which handlers run, in what order and how
 * often. Probe appends its calls to the shared g_calls list, which tests clear at the point from
 * which they want to count; other behaviours throw, destroy or create objects from inside a
 * handler to disturb the engine halfway through its work. Covered are activation, start, deferred
 * and immediate destruction, scene loads and engine shutdown, with component lookups at the end.
 * Expected lists depend on the frame count, since a physics step falls due only when enough frame
 * time has built up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

// Calls are kept in the order they happen, so comparing the whole list checks the order and also
// that nothing else ran. It outlives each engine, which lets a test read what ran while an engine
// was being destroyed.
std::vector<std::string> g_calls;

// Records every handler call as "<name>.<handler>".
class Probe : public Behaviour {
  ENGINE_OBJECT(Probe, Behaviour)

 public:
  void OnCreate() override { Record("OnCreate"); }
  void OnEnable() override { Record("OnEnable"); }
  void OnStart() override { Record("OnStart"); }
  void OnUpdate() override { Record("OnUpdate"); }
  void OnFixedUpdate() override { Record("OnFixedUpdate"); }
  void OnLateUpdate() override { Record("OnLateUpdate"); }
  void OnDisable() override { Record("OnDisable"); }
  void OnDestroy() override { Record("OnDestroy"); }

 private:
  // The owner's name is read at the moment of the call, so even OnDestroy relies on the object
  // still being readable.
  void Record(const char* h) { g_calls.push_back(gameObject().GetName() + "." + h); }
};

// Implements nothing: must never land in the per-frame lists.
class Quiet : public Behaviour {
  ENGINE_OBJECT(Quiet, Behaviour)
};

// Fails on each update, to show that one behaviour's exception does not keep others from running.
class Thrower : public Behaviour {
  ENGINE_OBJECT(Thrower, Behaviour)

 public:
  void OnUpdate() override { throw std::runtime_error("boom"); }
};

// Destroys an object at once from one of its own destroy callbacks.
class DestroysAtOnce : public Behaviour {
  ENGINE_OBJECT(DestroysAtOnce, Behaviour)

 public:
  // Call this before destruction starts: until then target_ is empty and Fire does nothing.
  void Aim(SceneObject& target, Handler when) {
    target_ = Ref<SceneObject>(target);
    when_ = when;
  }
  void OnDisable() override { Fire(Handler::OnDisable); }
  void OnDestroy() override { Fire(Handler::OnDestroy); }

 private:
  void Fire(Handler h) {
    // The handle reads null once the target is gone, and the comparison lets only the chosen
    // handler act, so a case tests exactly one point of re-entry.
    if (SceneObject* t = target_.Get(); t && h == when_) Engine::DestroyNow(*t);
  }
  Ref<SceneObject> target_;
  Handler when_ = Handler::OnDestroy;
};

// Leaves the engine holding an exception from a behaviour whose object no longer exists. Nothing
// after DestroyNow may touch gameObject(), which is why the throw uses only a literal.
class DestroysItselfThenThrows : public Behaviour {
  ENGINE_OBJECT(DestroysItselfThenThrows, Behaviour)

 public:
  void OnUpdate() override {
    Engine::DestroyNow(gameObject());
    throw std::runtime_error("gone");
  }
};

// Leaves an object behind as it goes: "debris", or (endlessly) another of itself.
class SpawnsOnDestroy : public Behaviour {
  ENGINE_OBJECT(SpawnsOnDestroy, Behaviour)

 public:
  // When false, the object left behind carries only a Probe, so the chain stops after one. When
  // true, the new object gets this component with the flag set, so each destruction yields one
  // more object to destroy.
  bool endless = false;
  void OnDestroy() override {
    SceneObject& o = Engine::Current().CreateObject(endless ? "spawner" : "debris");
    o.AddComponent<Probe>();
    if (endless) o.AddComponent<SpawnsOnDestroy>().endless = true;
  }
};

// std::count returns a signed number; the cast lets the tests compare it with unsigned literals
// such as 1u.
std::size_t CallCount(const std::string& call) {
  return static_cast<std::size_t>(std::count(g_calls.begin(), g_calls.end(), call));
}

class LifecycleTest : public testing::EngineTest {
 protected:
  // g_calls is a global, so calls from an earlier test would otherwise show up in this one.
  LifecycleTest() { g_calls.clear(); }
};

TEST_F(LifecycleTest, DetachedHierarchyRunsCreateAndEnableOnAdoptionInHierarchyOrder) {
  auto root = std::make_unique<SceneObject>("root");
  root->AddComponent<Probe>();
  auto child = std::make_unique<SceneObject>("child");
  child->AddComponent<Probe>();
  root->AddChild(std::move(child));
  EXPECT_TRUE(g_calls.empty()) << "a detached hierarchy runs no lifecycle";

  engine().activeScene().Adopt(std::move(root));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"root.OnCreate", "root.OnEnable", "child.OnCreate", "child.OnEnable"}));

  g_calls.clear();
  Frames(1);
  // Start before the first update; one physics step (1/60 s frame, 0.02 s step) is not due yet.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"root.OnStart", "child.OnStart", "root.OnUpdate", "child.OnUpdate",
                                               "root.OnLateUpdate", "child.OnLateUpdate"}));
  g_calls.clear();
  // The second frame brings the total to 2/60 s, about 0.033 s, which passes 0.02 s, so one
  // physics step runs. It comes between the update and the late update.
  Frames(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"root.OnUpdate", "child.OnUpdate", "root.OnFixedUpdate",
                                               "child.OnFixedUpdate", "root.OnLateUpdate", "child.OnLateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectCreatesItsComponentsOnFirstActivation) {
  SceneObject& o = engine().CreateObject("o");
  o.SetActive(false);
  auto& p = o.AddComponent<Probe>();
  // Two frames are enough for a physics step to fall due, so the empty list covers OnFixedUpdate
  // too.
  Frames(2);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_FALSE(p.IsCreated());

  o.SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"o.OnCreate", "o.OnEnable"}));
  g_calls.clear();
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"o.OnDisable", "o.OnEnable"})) << "OnCreate runs once";
}

TEST_F(LifecycleTest, ParentDeactivationDisablesChildrenAndStartWaitsForEnable) {
  SceneObject& parent = engine().CreateObject("parent");
  SceneObject& child = parent.CreateChild("child");
  auto& p = child.AddComponent<Probe>();
  // The behaviour joined an active object, so it was created and enabled on the spot; turning it
  // off now adds OnDisable but leaves OnStart pending.
  p.SetEnabled(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"child.OnCreate", "child.OnEnable", "child.OnDisable"}));
  Frames(1);
  EXPECT_FALSE(p.IsStarted()) << "start waits until the behaviour is enabled";

  p.SetEnabled(true);
  // No frame has run since the behaviour was enabled again, so OnStart is still owed when the
  // parent goes inactive, and must wait for the parent as well.
  parent.SetActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  g_calls.clear();
  Frames(1);
  EXPECT_TRUE(g_calls.empty());
  parent.SetActive(true);
  Frames(1);
  // Only the first two calls matter here; the same frame goes on to add the update calls behind
  // them.
  EXPECT_EQ(g_calls[0], "child.OnEnable");
  EXPECT_EQ(g_calls[1], "child.OnStart");
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndRefsReadNullAfterwards) {
  SceneObject& o = engine().CreateObject("o");
  SceneObject& child = o.CreateChild("kid");
  child.AddComponent<Probe>();
  Ref<SceneObject> ref(o);
  Ref<Probe> probe(child.GetComponent<Probe>());
  // This frame gets OnStart out of the way and leaves 1/60 s of physics time, so the next frame
  // has a step due and OnFixedUpdate appears in the list below.
  Frames(1);
  g_calls.clear();

  // Only the parent is named, yet the child and its probe must go with it.
  Engine::Destroy(o);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  EXPECT_TRUE(o.IsDestroyRequested());
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(probe);
  EXPECT_EQ(ref.Get(), nullptr);
  // Destroy requested outside a frame: the object still updates in the next frame, then goes.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"kid.OnUpdate", "kid.OnFixedUpdate", "kid.OnLateUpdate", "kid.OnDisable",
                                               "kid.OnDestroy"}));
  EXPECT_EQ(engine().activeScene().rootCount(), 0);
}

TEST_F(LifecycleTest, DestroyNowAndComponentDestroy) {
  SceneObject& o = engine().CreateObject("o");
  auto& p = o.AddComponent<Probe>();
  Ref<Probe> ref(p);
  g_calls.clear();
  // Destroys the component alone: the object stays, as the lookup on it below relies on.
  Engine::Destroy(p);
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(o.GetComponent<Probe>(), nullptr);
  // Deferred: the frame still runs it, then destruction comes at the end of the frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"o.OnStart", "o.OnUpdate", "o.OnLateUpdate", "o.OnDisable", "o.OnDestroy"}));

  Ref<SceneObject> obj(o);
  Engine::DestroyNow(o);
  EXPECT_FALSE(obj);
}

TEST_F(LifecycleTest, DestroyCallbacksThatDestroyTheirOwnObjectAtOnceDestroyItOnce) {
  struct Case {
    const char* what;
    Handler when;
    bool onChild;  // the callback belongs to a child, which is destroyed first
    bool deferred;
  };
  const Case cases[] = {
      {"OnDestroy, at once", Handler::OnDestroy, false, false},
      {"OnDisable, at once", Handler::OnDisable, false, false},
      {"OnDestroy, deferred", Handler::OnDestroy, false, true},
      {"a child's OnDisable destroys its root", Handler::OnDisable, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    SceneObject& root = engine().CreateObject("root");
    SceneObject& holder = c.onChild ? root.CreateChild("kid") : root;
    holder.AddComponent<Probe>();
    holder.AddComponent<DestroysAtOnce>().Aim(root, c.when);
    // Copied now, because holder is a dangling reference by the time the count is checked.
    const std::string destroyed = holder.GetName() + ".OnDestroy";
    Ref<SceneObject> ref(root);
    if (c.deferred) {
      // In the child's case it is the child that is destroyed, and its callback takes the root
      // down while the child's own destruction is still under way.
      Engine::Destroy(holder);
      Frames(1);
    } else {
      Engine::DestroyNow(holder);
    }
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine().activeScene().rootCount(), 0);
    // Exactly one: the nested destruction must neither repeat the Probe's callback nor lose it.
    EXPECT_EQ(CallCount(destroyed), 1u);
  }
}

// Destruction starts from a component here, not from the object. The object and the Probe beside
// the component go only because the callback destroys their owner, while the engine is still busy
// with the component.
TEST_F(LifecycleTest, AComponentWhoseDestroyCallbacksDestroyItsObjectAtOnce) {
  struct Case {
    const char* what;
    Handler when;
    bool deferred;
  };
  const Case cases[] = {
      {"OnDisable, at once", Handler::OnDisable, false},
      {"OnDestroy, at once", Handler::OnDestroy, false},
      {"OnDestroy, deferred", Handler::OnDestroy, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    SceneObject& o = engine().CreateObject("o");
    o.AddComponent<Probe>();
    auto& killer = o.AddComponent<DestroysAtOnce>();
    killer.Aim(o, c.when);
    Ref<SceneObject> ref(o);
    if (c.deferred) {
      Engine::Destroy(killer);
      Frames(1);
    } else {
      Engine::DestroyNow(killer);
    }
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine().activeScene().rootCount(), 0);
    EXPECT_EQ(CallCount("o.OnDestroy"), 1u);
  }
}

TEST_F(LifecycleTest, ComponentsAddedToALiveObjectRunAtOnce) {
  SceneObject& o = engine().CreateObject("o");
  o.AddComponent<Probe>();
  // OnStart is missing because it waits for the first frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"o.OnCreate", "o.OnEnable"}));
}

TEST_F(LifecycleTest, AHandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
  SceneObject& a = engine().CreateObject("a");
  a.AddComponent<Thrower>();
  engine().CreateObject("b").AddComponent<Probe>();
  Frames(1);
  // Compilers spell an unnamed namespace differently in type names, so either form passes.
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Exception in engine::(anonymous namespace)::Thrower.OnUpdate: boom") ||
              log().Contains(LogLevel::Error, "Exception in engine::{anonymous}::Thrower.OnUpdate: boom"))
      << (log().Lines().empty() ? "" : log().Lines().front());
  EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "b.OnUpdate"), g_calls.end());
}

TEST_F(LifecycleTest, AHandlerThatDestroysItsObjectThenThrowsIsLoggedWithoutIt) {
  engine().CreateObject("a").AddComponent<DestroysItselfThenThrows>();
  // The first frame destroys the object and logs the exception; the second shows that frames still
  // run without it.
  Frames(2);
  EXPECT_EQ(engine().activeScene().rootCount(), 0);
  const auto& records = log().Records();
  // Matches from the class name onwards, which avoids the compiler's spelling of the namespace.
  auto it = std::find_if(records.begin(), records.end(), [](const LogRecord& r) {
    return r.level == LogLevel::Error && r.text.find("DestroysItselfThenThrows.OnUpdate: gone") != std::string::npos;
  });
  ASSERT_NE(it, records.end());
  EXPECT_EQ(it->context, "") << "its object is gone";
}

TEST_F(LifecycleTest, SceneLoadBuildsEverythingFirstThenRunsLifecycleAndKeepsPersistentObjects) {
  SceneObject& keep = engine().CreateObject("keep");
  keep.AddComponent<Probe>();
  engine().DontDestroyOnLoad(keep);
  engine().CreateObject("old").AddComponent<Probe>();
  // The loader fills roots with detached objects and returns false for a name it does not know.
  // Being detached, they run no handlers while they are built, so n1 cannot start before n2
  // exists.
  engine().SetSceneLoader([](const std::string& name, std::vector<std::unique_ptr<SceneObject>>& roots) {
    if (name != "Next") return false;
    for (const char* n : {"n1", "n2"}) {
      auto o = std::make_unique<SceneObject>(n);
      o->AddComponent<Probe>();
      roots.push_back(std::move(o));
    }
    return true;
  });
  g_calls.clear();
  EXPECT_FALSE(engine().LoadScene("Missing"));
  EXPECT_TRUE(g_calls.empty()) << "a failed load leaves the old scene alone";

  ASSERT_TRUE(engine().LoadScene("Next"));
  // "keep" has a Probe too; its absence from this list shows that the load neither destroyed nor
  // re-enabled it.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"old.OnDisable", "old.OnDestroy", "n1.OnCreate", "n1.OnEnable",
                                               "n2.OnCreate", "n2.OnEnable"}));
  EXPECT_EQ(engine().activeScene().name(), "Next");
  EXPECT_EQ(engine().activeScene().rootCount(), 2);
  EXPECT_EQ(engine().persistentScene().Find("keep"), &keep);
}

TEST_F(LifecycleTest, WhatDestroyCallbacksCreateAsTheSceneUnloadsIsDestroyedWithCallbacksToo) {
  // Succeeds without adding a root, so a root found after the load could only be one left by the
  // old scene's callbacks.
  engine().SetSceneLoader([](const std::string&, std::vector<std::unique_ptr<SceneObject>>&) { return true; });
  engine().CreateObject("old").AddComponent<SpawnsOnDestroy>();
  ASSERT_TRUE(engine().LoadScene("Next"));
  EXPECT_EQ(CallCount("debris.OnDisable"), 1u);
  EXPECT_EQ(CallCount("debris.OnDestroy"), 1u);
  EXPECT_EQ(engine().activeScene().rootCount(), 0);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(LifecycleTest, DestroyCallbacksThatKeepCreatingObjectsCannotHangASceneUnload) {
  engine().SetSceneLoader([](const std::string&, std::vector<std::unique_ptr<SceneObject>>&) { return true; });
  // The first spawner has no Probe, so its own OnDestroy is not counted; the counted ones belong
  // to the spawners that follow it.
  engine().CreateObject("spawner").AddComponent<SpawnsOnDestroy>().endless = true;
  ASSERT_TRUE(engine().LoadScene("Next"));
  // More than two shows that the unload keeps destroying what appears for several rounds before it
  // gives up, with one error for the whole affair.
  EXPECT_GT(CallCount("spawner.OnDestroy"), 2u);
  EXPECT_EQ(engine().activeScene().rootCount(), 0);
  const auto errors = log().Lines(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Untitled"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("spawner"), std::string::npos) << errors[0];
}

// Destroys another root at once from its own destruction, as a manager tearing down what it owns does.
class DestroysRootOnDestroy : public Behaviour {
  ENGINE_OBJECT(DestroysRootOnDestroy, Behaviour)

 public:
  // Looked up by name only when OnDestroy runs, so a root that has already gone is simply not
  // found.
  std::string target;
  void OnDestroy() override {
    if (SceneObject* o = Engine::Current().activeScene().Find(target)) Engine::DestroyNow(*o);
  }
};

TEST_F(LifecycleTest, AnUnloadRunsEveryRootsCallbacksOnceInRootOrderEvenWhenOneDestroysAnother) {
  engine().SetSceneLoader([](const std::string&, std::vector<std::unique_ptr<SceneObject>>&) { return true; });
  for (const char* name : {"r0", "r1", "r2", "r3", "r4"}) engine().CreateObject(name).AddComponent<Probe>();
  // The Probe was added before this component, so r1.OnDestroy is recorded first and r3's calls
  // follow at once, ahead of r2. When the unload comes to r3's own place, nothing is left to run.
  engine().activeScene().Find("r1")->AddComponent<DestroysRootOnDestroy>().target = "r3";
  g_calls.clear();
  ASSERT_TRUE(engine().LoadScene("Next"));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r0.OnDisable", "r0.OnDestroy", "r1.OnDisable", "r1.OnDestroy",
                                               "r3.OnDisable", "r3.OnDestroy", "r2.OnDisable", "r2.OnDestroy",
                                               "r4.OnDisable", "r4.OnDestroy"}));
  EXPECT_EQ(engine().activeScene().rootCount(), 0);
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

// Uses no fixture because the engine's own destruction is what is tested: the inner block ends the
// engine while the capture still stands, and the list has to be cleared by hand.
TEST(EngineShutdownTest, WhatPersistentObjectsCreateAsTheyGoIsDestroyedWithCallbacks) {
  LogCapture capture;
  g_calls.clear();
  {
    Engine engine;
    SceneObject& keep = engine.CreateObject("keep");
    keep.AddComponent<SpawnsOnDestroy>();
    engine.DontDestroyOnLoad(keep);
  }
  EXPECT_EQ(CallCount("debris.OnDestroy"), 1u) << "created in the active scene after it was cleared";
}

TEST_F(LifecycleTest, ComponentLookupsByExactType) {
  SceneObject& root = engine().CreateObject("root");
  SceneObject& mid = root.CreateChild("mid");
  SceneObject& leaf = mid.CreateChild("leaf");
  // The leaf's probe is added before the root's, so finding the root's own first below cannot come
  // from the order of adding.
  auto& leafProbe = leaf.AddComponent<Probe>();
  auto& rootProbe = root.AddComponent<Probe>();
  leaf.AddComponent<Quiet>();
  EXPECT_EQ(leaf.GetComponent<Probe>(), &leafProbe);
  EXPECT_EQ(mid.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(mid.GetComponentInParent<Probe>(), &rootProbe);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), &rootProbe) << "self first";
  EXPECT_EQ(mid.GetComponentInChildren<Probe>(), &leafProbe);
  EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 2u);
  // Behaviour is a base of Probe, not its exact type.
  EXPECT_EQ(leaf.GetComponent<Behaviour>(), nullptr);
  // The derived lookup accepts subclasses. The leaf holds both a Probe and a Quiet, so the test
  // does not say which one comes back.
  EXPECT_NE(leaf.GetComponentDerived<Behaviour>(), nullptr);

  mid.SetActive(false);
  // The leaf's own flag is still on; it drops out because its parent is inactive.
  EXPECT_EQ(root.GetComponentsInChildren<Probe>().size(), 1u) << "active only by default";
  EXPECT_EQ(root.GetComponentsInChildren<Probe>(true).size(), 2u);
  EXPECT_EQ(leaf.GetComponentInParent<Probe>(true), &leafProbe);
  // Paths resolve through the inactive "mid". A path given to a transform starts below it, while
  // one given to the scene starts with the root's name.
  EXPECT_EQ(root.transform().Find("mid/leaf"), &leaf.transform());
  EXPECT_EQ(engine().activeScene().Find("root/mid/leaf"), &leaf);
}

}  // namespace
}  // namespace engine

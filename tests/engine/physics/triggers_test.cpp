#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/sphere_collider.hpp"
#include "tests/engine/physics/physics_test_support.hpp"
#include "tests/support/engine_fixture.hpp"
#include "tests/support/user_layers.hpp"

namespace engine::testing {
namespace {

// Records every trigger entry it is told about as "<own object> <- <other object>".
class TriggerProbe final : public Behaviour {
  ENGINE_OBJECT(TriggerProbe, Behaviour)

 public:
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
  }
  void OnTriggerEnter(Collider& other) override {
    Seen().push_back(gameObject().GetName() + " <- " + other.gameObject().GetName());
  }
};

class Destroyer final : public Behaviour {
  ENGINE_OBJECT(Destroyer, Behaviour)

 public:
  void OnTriggerEnter(Collider&) override { Engine::DestroyNow(gameObject()); }
};

// Throws from its trigger handler: a standard exception, or (when asked) something else.
class EntryThrower final : public Behaviour {
  ENGINE_OBJECT(EntryThrower, Behaviour)

 public:
  bool unknown = false;
  bool destroyFirst = false;
  void OnTriggerEnter(Collider&) override {
    const bool throwUnknown = unknown;  // read before this object may be gone
    if (destroyFirst) Engine::DestroyNow(gameObject());
    if (throwUnknown) throw 7;
    throw std::runtime_error("bad entry");
  }
};

class TriggersTest : public EngineTest {
 protected:
  void SetUp() override {
    TriggerProbe::Seen().clear();
    Physics::SetGravity(Vec3(0));
    zone_ = &MakeBox(engine(), "Zone", {0, 0, 0}, Vec3(2), layers::kDefault, true);
    zone_->AddComponent<TriggerProbe>();
    // A kinematic bullet-like sphere moved by its transform, far away at first.
    bullet_ = &MakeBall(engine(), "Bullet", {10, 0, 0}, 0.25f, true, layers::kEnemy);
    bullet_->AddComponent<TriggerProbe>();
  }
  void MoveTo(const Vec3& p) {
    bullet_->transform().SetPosition(p);
    Frames(2);
  }
  SceneObject* zone_ = nullptr;
  SceneObject* bullet_ = nullptr;
};

TEST_F(TriggersTest, EnterFiresOncePerEntryOnBothObjects) {
  Frames(3);
  EXPECT_TRUE(TriggerProbe::Seen().empty());
  MoveTo({0.5f, 0, 0});
  EXPECT_EQ(TriggerProbe::Seen(), (std::vector<std::string>{"Zone <- Bullet", "Bullet <- Zone"}));
  // Staying inside, moving about inside: no new entry.
  MoveTo({-0.5f, 0.2f, 0});
  Frames(10);
  EXPECT_EQ(TriggerProbe::Seen().size(), 2u);
  // Out and back in: a second entry.
  MoveTo({5, 0, 0});
  MoveTo({0, 0, 0});
  EXPECT_EQ(TriggerProbe::Seen().size(), 4u);
}

TEST_F(TriggersTest, ReenablingInsideCountsAsANewEntry) {
  MoveTo({0, 0, 0});
  ASSERT_EQ(TriggerProbe::Seen().size(), 2u);
  bullet_->SetActive(false);
  Frames(2);
  bullet_->SetActive(true);
  Frames(2);
  EXPECT_EQ(TriggerProbe::Seen().size(), 4u);
}

TEST_F(TriggersTest, LayerMatrixAndBodilessPairsAreSilent) {
  Physics::IgnoreLayerCollision(layers::kDefault, layers::kEnemy);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(layers::kEnemy, layers::kDefault));
  MoveTo({0, 0, 0});
  EXPECT_TRUE(TriggerProbe::Seen().empty());
  Physics::IgnoreLayerCollision(layers::kDefault, layers::kEnemy, false);
  // A static box without any body overlapping the trigger: no pair (one side needs a body).
  SceneObject& wall = MakeBox(engine(), "Wall", {0.5f, 0, 0}, Vec3(1));
  wall.AddComponent<TriggerProbe>();
  Frames(2);
  for (const auto& s : TriggerProbe::Seen()) EXPECT_EQ(s.find("Wall"), std::string::npos) << s;
  EXPECT_EQ(TriggerProbe::Seen().size(), 2u);  // the bullet's entry, now that the layers collide again
}

TEST_F(TriggersTest, DisabledBehavioursAreNotCalledAndHandlersMayDestroy) {
  zone_->GetComponent<TriggerProbe>()->SetEnabled(false);
  MoveTo({0, 0, 0});
  EXPECT_EQ(TriggerProbe::Seen(), (std::vector<std::string>{"Bullet <- Zone"}));
  // The trigger's side hears first; when its handler destroys the trigger, the other side is not told
  // about a collider that is gone, and the world carries on.
  MoveTo({5, 0, 0});
  zone_->GetComponent<TriggerProbe>()->SetEnabled(true);
  zone_->AddComponent<Destroyer>();
  MoveTo({0, 0, 0});
  EXPECT_EQ(TriggerProbe::Seen(), (std::vector<std::string>{"Bullet <- Zone", "Zone <- Bullet"}));
  MoveTo({5, 0, 0});
  MoveTo({0, 0, 0});
  EXPECT_EQ(TriggerProbe::Seen().size(), 2u);
}

TEST_F(TriggersTest, WhatAHandlerThrowsIsLoggedAndTheOthersAreStillTold) {
  auto& thrower = zone_->AddComponent<EntryThrower>();
  const std::string name(thrower.GetType().Name());
  MoveTo({0, 0, 0});
  EXPECT_EQ(TriggerProbe::Seen(), (std::vector<std::string>{"Zone <- Bullet", "Bullet <- Zone"}));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Exception in " + name + ".OnTriggerEnter: bad entry"));
  MoveTo({5, 0, 0});
  thrower.unknown = true;
  MoveTo({0, 0, 0});
  EXPECT_EQ(TriggerProbe::Seen().size(), 4u);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Unknown exception in " + name + ".OnTriggerEnter"));
  // A handler that destroys its own object and then throws: logged without the object that is gone.
  MoveTo({5, 0, 0});
  auto& last = bullet_->AddComponent<EntryThrower>();
  last.destroyFirst = true;
  log().Clear();
  MoveTo({0, 0, 0});
  ASSERT_TRUE(log().Contains(LogLevel::Error, "Exception in " + name + ".OnTriggerEnter: bad entry"));
  for (const LogRecord& r : log().Records()) {
    if (r.text == "Exception in " + name + ".OnTriggerEnter: bad entry") {
      EXPECT_EQ(r.context, "") << "no context";
    }
  }
}

TEST_F(TriggersTest, EntriesOfOneStepArriveInTheOrderTheCollidersJoinedWhateverTheirAddresses) {
  // Two gates overlapping one spot and three kinematic balls that reach it in the same step. Within each
  // group the names go out in falling address order and the objects join in name order, so that an order
  // by address would be the reverse of the join order.
  const Vec3 spot{0, 0, 40};
  std::vector<SceneObject*> gates, balls;
  for (float size : {2.f, 3.f})
    gates.push_back(&MakeBox(engine(), "", spot, Vec3(size), layers::kDefault, true));
  for (int i = 0; i < 3; ++i)
    balls.push_back(&MakeBall(engine(), "", spot + Vec3(10.f + 2.f * i, 0, 0), 0.25f, true));
  std::sort(gates.begin(), gates.end(), [](SceneObject* x, SceneObject* y) {
    return std::greater<const Collider*>()(x->GetComponent<BoxCollider>(), y->GetComponent<BoxCollider>());
  });
  std::sort(balls.begin(), balls.end(), [](SceneObject* x, SceneObject* y) {
    return std::greater<const Collider*>()(x->GetComponent<SphereCollider>(),
                                           y->GetComponent<SphereCollider>());
  });
  gates[0]->SetName("Gate1");
  gates[1]->SetName("Gate2");
  balls[0]->SetName("Early");
  balls[1]->SetName("Mid");
  balls[2]->SetName("Late");
  for (SceneObject* o : {gates[0], gates[1], balls[0], balls[1], balls[2]}) {
    o->AddComponent<TriggerProbe>();
    o->SetActive(false);
  }
  for (SceneObject* o : {balls[0], gates[0], balls[1], gates[1], balls[2]}) o->SetActive(true);
  Frames(2);
  ASSERT_TRUE(TriggerProbe::Seen().empty());
  for (SceneObject* b : balls) b->transform().SetPosition(spot);
  Frames(2);
  // Pairs by their earlier-joined collider, then the later (Early 1, Gate1 2, Mid 3, Gate2 4, Late 5); the
  // trigger's side of each pair first.
  EXPECT_EQ(TriggerProbe::Seen(), (std::vector<std::string>{
                                      "Gate1 <- Early", "Early <- Gate1",  // 1-2
                                      "Gate2 <- Early", "Early <- Gate2",  // 1-4
                                      "Gate1 <- Mid", "Mid <- Gate1",      // 2-3
                                      "Gate1 <- Late", "Late <- Gate1",    // 2-5
                                      "Gate2 <- Mid", "Mid <- Gate2",      // 3-4
                                      "Gate2 <- Late", "Late <- Gate2",    // 4-5
                                  }));
  // Enabled again, a collider joins anew: Early now comes last (6).
  for (SceneObject* b : balls) b->transform().SetPosition(spot + Vec3(10, 0, 0));
  Frames(2);
  balls[0]->SetActive(false);
  balls[0]->SetActive(true);
  TriggerProbe::Seen().clear();
  for (SceneObject* b : balls) b->transform().SetPosition(spot);
  Frames(2);
  EXPECT_EQ(TriggerProbe::Seen(), (std::vector<std::string>{
                                      "Gate1 <- Mid", "Mid <- Gate1",      // 2-3
                                      "Gate1 <- Late", "Late <- Gate1",    // 2-5
                                      "Gate1 <- Early", "Early <- Gate1",  // 2-6
                                      "Gate2 <- Mid", "Mid <- Gate2",      // 3-4
                                      "Gate2 <- Late", "Late <- Gate2",    // 4-5
                                      "Gate2 <- Early", "Early <- Gate2",  // 4-6
                                  }));
}

TEST_F(TriggersTest, AKinematicBodyCarryingOnlyATriggerPassesThroughACrateAndTellsIt) {
  // No solid collider on the mover: it has nothing to push with, its trigger still meets the crate.
  Physics::SetGravity(Vec3(0, -9.81f, 0));
  MakeBox(engine(), "Floor", {0, -10.5f, 0}, {20, 1, 20});
  SceneObject& crate = MakeBox(engine(), "Crate", {0, -9.5f, 0}, Vec3(1));
  crate.AddComponent<Rigidbody>();
  engine().RunFor(1.0);
  const Vec3 rest = crate.transform().position();
  SceneObject& mover = MakeBox(engine(), "Mover", {-5, -9.5f, 0}, Vec3(0.5f), layers::kDefault, true);
  mover.AddComponent<Rigidbody>().SetIsKinematic(true);
  mover.AddComponent<TriggerProbe>();
  for (int i = 0; i <= 50; ++i) {
    mover.transform().SetPosition({-5.f + 10.f * static_cast<float>(i) / 50.f, -9.5f, 0});
    Frames(1);
  }
  engine().RunFor(0.5);
  EXPECT_NEAR(glm::length(crate.transform().position() - rest), 0.f, 0.01f) << "the crate was shoved";
  EXPECT_NE(std::find(TriggerProbe::Seen().begin(), TriggerProbe::Seen().end(), "Mover <- Crate"),
            TriggerProbe::Seen().end());
}

TEST_F(TriggersTest, AFastSmallTriggerDoesNotStepOverAThinCollider) {
  // A plate 5 cm thick with a kinematic body, and the bullet, a trigger, crossing it at 50 m/s: 1 m per
  // physics step, four times its own size.
  bullet_->GetComponent<SphereCollider>()->SetIsTrigger(true);
  SceneObject& plate = MakeBox(engine(), "Plate", {0, 0, 20}, {2, 2, 0.05f});
  plate.AddComponent<Rigidbody>().SetIsKinematic(true);
  plate.AddComponent<TriggerProbe>();
  bullet_->transform().SetPosition({0, 0, 15.4f});  // no frame puts it on the plate
  Frames(2);
  TriggerProbe::Seen().clear();
  for (int i = 0; i < 60; ++i) {
    bullet_->transform().Translate({0, 0, 50.f / 60.f}, true);
    engine().Step();
  }
  ASSERT_GT(bullet_->transform().position().z, 40.f);
  EXPECT_EQ(std::count(TriggerProbe::Seen().begin(), TriggerProbe::Seen().end(), "Bullet <- Plate"), 1);
  EXPECT_EQ(std::count(TriggerProbe::Seen().begin(), TriggerProbe::Seen().end(), "Plate <- Bullet"), 1);
}

}  // namespace
}  // namespace engine::testing

// The shipped level templates hold what the game needs of a level: a LevelData root, static geometry
// that can be seen and collided with, perch points the rope can travel between, and a spawn point on a
// perch, where the hero template stands.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/content/asset_database.hpp"
#include "engine/content/instantiate.hpp"
#include "engine/core/layers.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/navigation/nav_mesh.hpp"
#include "engine/physics/box_collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/renderer.hpp"
#include "game/components/c_player.hpp"
#include "game/configs/core_config.hpp"
#include "game/configs/levels_config.hpp"
#include "game/level/level_data.hpp"
#include "game/level/vuvovu_vav_placement.hpp"
#include "tests/support/engine_fixture.hpp"

namespace gametest {
namespace {

using game::VuvovuVavPlacement;

class ShippedLevelsTest : public engine::testing::EngineTest {
 protected:
  engine::AssetDatabase assets_;
  engine::AssetRef<game::LevelsConfig> levels_ = assets_.Load<game::LevelsConfig>("configs/levels.asset.json");
  engine::AssetRef<game::CoreConfig> core_ = assets_.Load<game::CoreConfig>("configs/core.asset.json");

  engine::SceneObject* Find(engine::SceneObject& root, const std::string& name) {
    engine::SceneObject* found = nullptr;
    root.ForEachInHierarchy([&](engine::SceneObject& o) {
      if (!found && o.GetName() == name) found = &o;
    });
    return found;
  }

  // Is `to`'s collider the first thing a ray from `from` meets on its way there?
  bool InSight(const engine::Vec3& from, const VuvovuVavPlacement& to) {
    const engine::Vec3 target = to.transform().position();
    const engine::Vec3 d = target - from;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(from, glm::normalize(d), hit, glm::length(d) + 1.f)) return false;
    return hit.collider.Get() == to.gameObject().GetComponent<engine::BoxCollider>();
  }
};

TEST_F(ShippedLevelsTest, EveryLevelHasGeometryPerchesAndASpawnPointOnAPerch) {
  ASSERT_NE(levels_, nullptr);
  ASSERT_NE(core_, nullptr);
  ASSERT_GE(levels_->Levels.size(), 3u);
  for (const auto& tmpl : levels_->Levels) {
    SCOPED_TRACE(tmpl->contentPath());
    // As MWorld does: the guards' agents wait for the level's own mesh, not the last level's.
    engine::NavMesh::Clear();
    engine::SceneObject& root = engine::Instantiate(*tmpl, engine::Vec3(0.f), engine::Quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_NE(root.GetComponent<game::LevelData>(), nullptr);
    // The enemies' ground.
    ASSERT_TRUE(engine::NavMesh::Build(root));
    EXPECT_GT(engine::NavMesh::Current()->polygonCount(), 0);
    Frames(1);

    // Static geometry: solid boxes that are drawn with a material.
    engine::SceneObject* geometry = Find(root, "Geometry");
    ASSERT_NE(geometry, nullptr);
    ASSERT_GE(geometry->childCount(), 5) << "a floor and four walls at least";
    for (int i = 0; i < geometry->childCount(); ++i) {
      engine::SceneObject& piece = geometry->GetChild(i);
      auto* collider = piece.GetComponent<engine::BoxCollider>();
      auto* renderer = piece.GetComponentDerived<engine::Renderer>();
      ASSERT_NE(collider, nullptr) << piece.GetName();
      EXPECT_FALSE(collider->isTrigger()) << piece.GetName();
      ASSERT_NE(renderer, nullptr) << piece.GetName();
      EXPECT_NE(renderer->sharedMaterial(), nullptr) << piece.GetName();
    }

    // Perches: tagged, layered, with their collider and standing point, drawn.
    const auto perches = root.GetComponentsInChildren<VuvovuVavPlacement>();
    ASSERT_GE(perches.size(), 4u);
    for (const VuvovuVavPlacement* p : perches) {
      const engine::SceneObject& o = p->gameObject();
      SCOPED_TRACE(o.GetName());
      EXPECT_EQ(o.tag(), "Placement");
      EXPECT_EQ(o.layer(), engine::layers::kPlacement);
      ASSERT_NE(o.GetComponent<engine::BoxCollider>(), nullptr);
      ASSERT_NE(p->defaultVuvovuvavTransform(), nullptr);
      EXPECT_EQ(p->defaultVuvovuvavTransform()->gameObject().parent(), &o);
      // The aim outlines the renderer of the collider it hits: the perch's own.
      EXPECT_EQ(p->Renderer(), o.GetComponentDerived<engine::Renderer>());
      EXPECT_NE(p->Renderer(), nullptr);
      // A Top perch is stood on, a Bottom one hung under, a quarter metre off the pad.
      const float dy = p->GetDefaultVuvovuvavPosition().y - o.transform().position().y;
      EXPECT_NEAR(dy, p->climbType() == game::ClimbType::Top ? 0.4f : -0.4f, 1e-4f);
    }

    // The hero's start: a downward sphere cast from the hero finds a perch.
    const auto heroes = root.GetComponentsInChildren<game::CPlayer>();
    ASSERT_EQ(heroes.size(), 1u);
    engine::SceneObject* spawn = &heroes[0]->gameObject();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::SphereCast(spawn->transform().position(), 0.2f, engine::Vec3(0.f, -1.f, 0.f), hit,
                                            1.f, engine::LayerMask::Bit(engine::layers::kPlacement)));
    ASSERT_TRUE(hit.transform);
    EXPECT_NE(hit.transform->gameObject().GetComponent<VuvovuVavPlacement>(), nullptr);

    // Every perch can be reached by rope jumps from the start: each jump within the rope's length,
    // the target in plain sight of the perch jumped from, and more than a step away.
    std::set<const VuvovuVavPlacement*> reached{hit.transform->gameObject().GetComponent<VuvovuVavPlacement>()};
    std::vector<const VuvovuVavPlacement*> open(reached.begin(), reached.end());
    while (!open.empty()) {
      const VuvovuVavPlacement* from = open.back();
      open.pop_back();
      // The rope leaves from about the hero's chest.
      const engine::Vec3 eye = from->GetDefaultVuvovuvavPosition() + engine::Vec3(0.f, 0.6f, 0.f);
      for (const VuvovuVavPlacement* to : perches) {
        if (reached.count(to)) continue;
        const float d = glm::length(to->GetDefaultVuvovuvavPosition() - from->GetDefaultVuvovuvavPosition());
        if (d < 3.f || d > core_->hookMaxLength || !InSight(eye, *to)) continue;
        reached.insert(to);
        open.push_back(to);
      }
    }
    for (const VuvovuVavPlacement* p : perches)
      EXPECT_TRUE(reached.count(p)) << p->gameObject().GetName() << " cannot be reached";

    engine::Engine::DestroyNow(root);
  }
  EXPECT_TRUE(log().Lines().empty()) << log().Lines().front();
}

}  // namespace
}  // namespace gametest

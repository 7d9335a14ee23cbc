// A renderer that goes back and forth through the object pool: drawn where it was spawned last, never
// while parked, and registered once for drawing however often it comes back.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/asset_database.hpp"
#include "engine/content/template.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/pool/object_pool.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/render_pipeline.hpp"
#include "engine/render/render_registry.hpp"
#include "engine/render/render_settings.hpp"
#include "engine/render/screenshot.hpp"
#include "tests/engine/content/content_fixture.hpp"
#include "tests/engine/render/gl_test_context.hpp"

namespace engine::testing {
namespace {

// Where the pool object itself sits: at the origin, a parked instance keeps its numbers as they are;
// placed elsewhere, each despawn converts its world placement into the pool's space.
struct PoolPlacement {
  const char* name;
  Vec3 position;
  Vec3 euler;
  Vec3 scale;
};

const PoolPlacement kPlacements[] = {
    {"AtTheOrigin", Vec3(0.f), Vec3(0.f), Vec3(1.f)},
    {"MovedTurnedAndScaled", Vec3(3.f, -2.f, 8.f), Vec3(10.f, 70.f, 0.f), Vec3(2.f)},
};

class PooledRendererTest : public EngineTest, public ::testing::WithParamInterface<PoolPlacement> {
 protected:
  void SetUp() override {
    REQUIRE_GL_CONTEXT();
    RenderSettings::Reset();
    dir_.Write("prefabs/tip.prefab.json", R"({"name": "Tip", "children": [
        {"name": "Cup", "transform": {"scale": [0.8, 0.8, 0.8]}, "components": [{"type": "engine::MeshRenderer", "mesh": "Box"}]}]})");
    assets_ = std::make_unique<AssetDatabase>(dir_.path());
    tip_ = assets_->Load<Template>("prefabs/tip.prefab.json");
    ASSERT_TRUE(tip_);
    pipeline_ = std::make_unique<RenderPipeline>();

    auto& camera = engine().CreateObject("Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition(Vec3(0.f, 0.f, -5.f));
    camera.AddComponent<Camera>().SetBackgroundColor(Color(0.f, 0.f, 1.f, 1.f));

    SceneObject& poolObject = engine().CreateObject("Pool");
    const PoolPlacement& p = GetParam();
    poolObject.transform().SetPosition(p.position);
    poolObject.transform().SetEulerAngles(p.euler);
    poolObject.transform().SetLocalScale(p.scale);
    pool_ = &poolObject.AddComponent<ObjectPool>();
  }
  void TearDown() override { pipeline_.reset(); }

  // Whether the pixel a world point x to the left (-) or right (+) of the view's centre shows the box.
  bool DrawnAt(float x) {
    pipeline_->RenderFrame();
    const float halfWidth = 5.f * std::tan(glm::radians(30.f)) * static_cast<float>(Screen::width()) /
                            static_cast<float>(Screen::height());
    const int px = static_cast<int>(static_cast<float>(Screen::width()) * 0.5f * (1.f + x / halfWidth));
    auto c = Screenshot::ReadPixels(px, Screen::height() / 2, 1, 1);
    return !(c[2] > 250 && c[0] < 5 && c[1] < 5);
  }
  long Registered(const Renderer* r) {
    const auto& all = RenderRegistry::renderers();
    return std::count(all.begin(), all.end(), r);
  }

  TempDir dir_;
  std::unique_ptr<AssetDatabase> assets_;
  AssetRef<Template> tip_;
  std::unique_ptr<RenderPipeline> pipeline_;
  ObjectPool* pool_ = nullptr;
};

TEST_P(PooledRendererTest, ASpawnedAgainInstanceIsDrawnWhereItWasPlacedAndRegisteredOnce) {
  SceneObject& first = pool_->Spawn(tip_, Vec3(-1.5f, 0.f, 0.f), math::Identity());
  auto* cup = first.GetComponentInChildren<MeshRenderer>();
  ASSERT_NE(cup, nullptr);
  EXPECT_EQ(Registered(cup), 1);
  EXPECT_TRUE(DrawnAt(-1.5f));
  EXPECT_FALSE(DrawnAt(1.5f));

  // Parked: not drawn, not registered, its world placement kept under the pool.
  pool_->Despawn(first);
  EXPECT_EQ(Registered(cup), 0);
  EXPECT_FALSE(DrawnAt(-1.5f));
  const Vec3 parkedAt = first.transform().position();
  EXPECT_NEAR(parkedAt.x, -1.5f, 1e-4f);
  EXPECT_NEAR(parkedAt.y, 0.f, 1e-4f);
  EXPECT_NEAR(parkedAt.z, 0.f, 1e-4f);

  // Several round trips: the same instance, at the new place every time, one entry for drawing.
  for (float x : {1.5f, -1.5f, 1.5f}) {
    SceneObject& again = pool_->Spawn(tip_, Vec3(x, 0.f, 0.f), math::Identity());
    ASSERT_EQ(&again, &first);
    EXPECT_EQ(Registered(cup), 1) << "at x " << x;
    EXPECT_NEAR(cup->transform().position().x, x, 1e-4f);
    EXPECT_TRUE(DrawnAt(x)) << "at x " << x;
    EXPECT_FALSE(DrawnAt(-x)) << "at x " << x;
    pool_->Despawn(again);
    EXPECT_EQ(Registered(cup), 0) << "at x " << x;
  }
}

TEST_P(PooledRendererTest, DrawingKeepsTheOrderOfEnablingWhenAnEarlierRendererLeaves) {
  SceneObject& a = pool_->Spawn(tip_, Vec3(-1.5f, 0.f, 0.f), math::Identity());
  SceneObject& b = pool_->Spawn(tip_, Vec3(0.f), math::Identity());
  SceneObject& c = pool_->Spawn(tip_, Vec3(1.5f, 0.f, 0.f), math::Identity());
  const Renderer* ra = a.GetComponentInChildren<MeshRenderer>();
  const Renderer* rb = b.GetComponentInChildren<MeshRenderer>();
  const Renderer* rc = c.GetComponentInChildren<MeshRenderer>();
  pool_->Despawn(a);
  pool_->Spawn(tip_, Vec3(-1.5f, 0.f, 0.f), math::Identity());
  const auto& all = RenderRegistry::renderers();
  auto at = [&](const Renderer* r) { return std::find(all.begin(), all.end(), r) - all.begin(); };
  EXPECT_LT(at(rb), at(rc));
  EXPECT_LT(at(rc), at(ra));
  EXPECT_EQ(Registered(ra) + Registered(rb) + Registered(rc), 3);
}

INSTANTIATE_TEST_SUITE_P(Pool, PooledRendererTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PoolPlacement>& info) { return info.param.name; });

}  // namespace
}  // namespace engine::testing

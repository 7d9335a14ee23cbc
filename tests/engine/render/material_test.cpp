#include "engine/render/material.hpp"

#include <gtest/gtest.h>

#include "engine/core/scene_object.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class MaterialTest : public testing::EngineTest {};

TEST_F(MaterialTest, NamedPropertiesReadTheirDefaultsUntilSet) {
  Material m("Standard");
  EXPECT_FALSE(m.HasFloat("_Outline"));
  EXPECT_EQ(m.GetFloat("_Outline"), 0.f);
  m.SetFloat("_Outline", 2.f);
  EXPECT_EQ(m.GetFloat("_Outline"), 2.f);
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(1.f));
  m.SetColor("_Color", Color(1, 0, 0, 1));
  EXPECT_EQ(m.color(), Color(1, 0, 0, 1));
  // Line materials come with generated rope and noise textures.
  Material line("Line");
  EXPECT_TRUE(line.HasTexture("_MainTex"));
  EXPECT_TRUE(line.HasTexture("_Noise"));
  line.SetTextureScale("_Noise", Vec2(3.f, 0.5f));
  EXPECT_EQ(line.GetTextureScale("_Noise"), Vec2(3.f, 0.5f));
  EXPECT_TRUE(line.transparent());
  // The blur material has a strength to start from.
  EXPECT_GT(Material("UI/Blur").GetFloat("_Size"), 0.f);
}

TEST_F(MaterialTest, UnknownShaderIsAnErrorAndFallsBackToStandard) {
  Material m;
  m.SetName("Rope");
  m.SetShader("Toon");
  EXPECT_EQ(m.shader(), "Standard");
  EXPECT_TRUE(log().Contains(LogLevel::Error,
                             "Material 'Rope': unknown shader 'Toon' (expected Standard, Unlit, Line, Particle, "
                             "Sprite, UI or UI/Blur); drawing with Standard"));
}

TEST_F(MaterialTest, SharedMaterialChangesEveryRendererAndAnInstanceOnlyItsOwn) {
  auto shared = std::make_shared<Material>("Standard");
  shared->SetName("Body");
  auto& a = engine().CreateObject("A").AddComponent<MeshRenderer>();
  auto& b = engine().CreateObject("B").AddComponent<MeshRenderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);
  shared->SetColor(Color(0, 1, 0, 1));
  EXPECT_EQ(a.drawMaterial().color(), Color(0, 1, 0, 1));
  EXPECT_EQ(b.drawMaterial().color(), Color(0, 1, 0, 1));

  const auto& own = a.material();
  EXPECT_NE(own.get(), shared.get());
  EXPECT_EQ(own->GetName(), "Body (Instance)");
  EXPECT_EQ(&a.material(), &own);  // the same copy on later calls
  own->SetFloat("_Blend", 0.8f);
  EXPECT_EQ(shared->GetFloat("_Blend"), 0.f);
  EXPECT_EQ(b.drawMaterial().GetFloat("_Blend"), 0.f);
  // A copy is a snapshot: later changes of the shared material no longer reach it.
  shared->SetColor(Color(0, 0, 1, 1));
  EXPECT_EQ(own->color(), Color(0, 1, 0, 1));
  // Assigning a shared material again ends the instance.
  a.SetSharedMaterial(shared);
  EXPECT_FALSE(a.hasMaterialInstance());
}

}  // namespace
}  // namespace engine

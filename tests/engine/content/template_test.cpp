/*
 * Checks the path from template files to live objects: AssetDatabase loads a Template, Instantiate
 * builds a hierarchy from it in the active scene, and the tests read the resulting fields,
 * references and lifecycle events. They cover nested templates with overrides, placement under a
 * parent, and the cache that lets several loads share one parsed file. Configuration and material
 * assets are loaded through the same database. A separate fixture handles a template that has no
 * objects.
 */
#include <gtest/gtest.h>

#include "engine/content/instantiate.hpp"
#include "engine/content/template.hpp"
#include "tests/engine/content/content_fixture.hpp"
#include "tests/support/user_layers.hpp"

namespace engine::testing {
namespace {

class TemplateTest : public ContentTest {};

// Compares each component within 1e-4, for vectors that may carry rounding from transform
// arithmetic.
void ExpectVec(const Vec3& a, const Vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TemplateTest, LoadsEveryFieldKindIntoAnInstance) {
  auto probe = assets().Load<Template>("prefabs/probe.prefab.json");
  ASSERT_TRUE(probe);
  SceneObject& root = Instantiate(*probe);
  EXPECT_EQ(root.GetName(), "Probe");
  EXPECT_EQ(root.tag(), "Player");
  EXPECT_EQ(root.layer(), layers::kEnemy);
  ExpectVec(root.transform().localPosition(), {1, 2, 3});
  ExpectVec(root.transform().localScale(), {2, 2, 2});
  // Rotations are compared by the angle between them, since a quaternion and its negation stand
  // for the same rotation.
  EXPECT_LT(math::Angle(root.transform().localRotation(), math::Euler(0, 90, 0)), 1e-3f);

  auto* p = root.GetComponent<ContentProbe>();
  ASSERT_NE(p, nullptr);
  // Find gives null for a missing path, so it is tested before the dereference; a missing object
  // then fails the assertion below instead of crashing here.
  SceneObject* body = root.transform().Find("Body") ? &root.transform().Find("Body")->gameObject() : nullptr;
  SceneObject* head = root.transform().Find("Body/Head") ? &root.transform().Find("Body/Head")->gameObject() : nullptr;
  ASSERT_TRUE(body && head);
  EXPECT_FALSE(head->activeSelf());

  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->count, -42);
  EXPECT_FLOAT_EQ(p->speed, 3.25f);
  EXPECT_EQ(p->label, "probe \"one\"");
  EXPECT_EQ(p->mode, ProbeMode::Alert);
  EXPECT_EQ(p->size, Vec2(1.5f, 2.f));
  EXPECT_EQ(p->offset, Vec3(0.1f, -0.2f, 0.3f));
  EXPECT_EQ(p->weights, Vec4(0.25f, 0.5f, 0.75f, 1.f));
  EXPECT_EQ(p->tint, Color(0x33 / 255.f, 0x66 / 255.f, 0x99 / 255.f, 1.f));
  EXPECT_LT(math::Angle(p->turn, math::Euler(10, 20, 30)), 1e-3f);
  ASSERT_EQ(p->curve.keys().size(), 2u);
  // Only these two tangents shape the segment: the outgoing one of the first key and the incoming
  // one of the second. At t = 0.5 the value checked below is 0.25 + 0.5 - 0.0625 = 0.6875.
  EXPECT_FLOAT_EQ(p->curve.keys()[0].outTangent, 2.f);
  EXPECT_FLOAT_EQ(p->curve.keys()[1].inTangent, 0.5f);
  // Hermite between the keys: h00*0 + h10*1*2 + h01*1 + h11*1*0.5 at t = 0.5.
  EXPECT_NEAR(p->curve.Evaluate(0.5f), 0.125f * 2.f + 0.5f - 0.125f * 0.5f, 1e-5f);
  EXPECT_EQ(p->numbers, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(p->bits, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(p->ranges, (std::vector<ProbeRange>{{1.f, 2.f}, {0.f, 5.f}}));
  // A null entry keeps its place in the list, so the size is three although only two targets are
  // set.
  ASSERT_EQ(p->targets.size(), 3u);
  EXPECT_EQ(p->targets[0].Get(), head);
  EXPECT_EQ(p->targets[1].Get(), body);
  EXPECT_EQ(p->targets[2].Get(), nullptr);
  EXPECT_EQ(p->speeds, (EnumMap<ProbeMode, float>{{ProbeMode::Idle, 1.f}, {ProbeMode::Patrol, 2.5f}}));
  EXPECT_EQ(p->named, (NameMap<float>{{"_Outline", 0.5f}, {"x y/z~", 2.f}}));
  EXPECT_EQ(p->limits, (ProbeRange{-1.f, 10.f}));
  EXPECT_EQ(p->target.Get(), head);
  EXPECT_EQ(p->marker.Get(), head->GetComponent<ContentMarker>());
  EXPECT_EQ(p->anchor.Get(), &body->transform());
  ASSERT_TRUE(p->config);
  EXPECT_EQ(p->config->lives, 7);
  EXPECT_EQ(p->config->contentPath(), "configs/game.asset.json");
  // Asset references share the cached asset.
  EXPECT_EQ(p->config, assets().Load<ContentTestConfig>("configs/game.asset.json"));
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(TemplateTest, ReferencesPointIntoTheirOwnInstance) {
  auto gun = assets().Load<Template>("prefabs/gun.prefab.json");
  ASSERT_TRUE(gun);
  // Two instances are needed: with a single one, a reference shared between instances would go
  // unnoticed.
  SceneObject& a = Instantiate(*gun);
  SceneObject& b = Instantiate(*gun);
  // Dereferences the result of Find unchecked, so it fits only guns whose Barrel/Muzzle still has
  // that name, not the renamed one in the soldier.
  auto muzzleOf = [](SceneObject& gunRoot) { return &gunRoot.transform().Find("Barrel/Muzzle")->gameObject(); };
  EXPECT_EQ(a.GetComponent<ContentMarker>()->other.Get(), muzzleOf(a));
  EXPECT_EQ(b.GetComponent<ContentMarker>()->other.Get(), muzzleOf(b));
  // The references run both ways, from the root's marker down to the muzzle and from the muzzle's
  // probe up to the root.
  EXPECT_EQ(muzzleOf(a)->GetComponent<ContentProbe>()->target.Get(), &a);
  EXPECT_EQ(muzzleOf(b)->GetComponent<ContentProbe>()->target.Get(), &b);
  // Values are copies: changing one instance leaves the next one as authored.
  muzzleOf(a)->GetComponent<ContentProbe>()->limits.max = 99.f;
  // Built after the change to `a`, so a max of 99 here would mean that the instance shares its
  // values with the template.
  SceneObject& c = Instantiate(*gun);
  EXPECT_EQ(muzzleOf(c)->GetComponent<ContentProbe>()->limits, (ProbeRange{3.f, 4.f}));
}

// The soldier nests the same gun twice, with different overrides on each side. The right gun keeps
// the gun's marker id and muzzle name and so serves as the control for the left one.
TEST_F(TemplateTest, NestedTemplateWithOverrides) {
  auto soldier = assets().Load<Template>("prefabs/soldier.prefab.json");
  ASSERT_TRUE(soldier) << ::testing::PrintToString(log().Lines());
  SceneObject& root = Instantiate(*soldier);
  Transform* left = root.transform().Find("Hands/LeftGun");
  Transform* right = root.transform().Find("Hands/RightGun");
  ASSERT_TRUE(left && right);

  // Instance header over the nested root: name, placement, active flag.
  ExpectVec(left->localPosition(), {-0.5f, 0.f, 0.f});
  EXPECT_TRUE(left->gameObject().activeSelf());
  EXPECT_FALSE(right->gameObject().activeSelf());

  // Override of a component on the nested root; fields not overridden keep the nested template's.
  auto* leftMarker = left->gameObject().GetComponent<ContentMarker>();
  auto* rightMarker = right->gameObject().GetComponent<ContentMarker>();
  EXPECT_EQ(leftMarker->id, 2);
  EXPECT_EQ(rightMarker->id, 1);

  // Override below the nested root: renamed, fields merged (limits.min from the gun, max overridden).
  Transform* tip = left->Find("Barrel/Tip");
  ASSERT_NE(tip, nullptr);
  // The rename replaces the old name, so the path that the gun's own file knows no longer finds
  // anything here.
  EXPECT_EQ(left->Find("Barrel/Muzzle"), nullptr);
  auto* tipProbe = tip->gameObject().GetComponent<ContentProbe>();
  EXPECT_EQ(tipProbe->label, "left");
  EXPECT_EQ(tipProbe->count, 1);
  // The merge goes into the struct: the gun's limits are {3, 4}, the override changes only max to
  // 40, and min stays 3.
  EXPECT_EQ(tipProbe->limits, (ProbeRange{3.f, 40.f}));
  // An override's reference is a path from the outer template's root (here a later sibling).
  EXPECT_EQ(tipProbe->target.Get(), &right->gameObject());
  // The nested template's own references stay inside its instance.
  EXPECT_EQ(leftMarker->other.Get(), &tip->gameObject());
  EXPECT_EQ(rightMarker->other.Get(), &right->Find("Barrel/Muzzle")->gameObject());
  EXPECT_EQ(right->Find("Barrel/Muzzle")->gameObject().GetComponent<ContentProbe>()->target.Get(), &right->gameObject());

  // Children added to an instance come after the nested template's own.
  ASSERT_EQ(left->childCount(), 2);
  EXPECT_EQ(left->GetChild(1).gameObject().GetName(), "Scope");

  auto* rootProbe = root.GetComponent<ContentProbe>();
  EXPECT_EQ(rootProbe->target.Get(), &tip->gameObject());
  EXPECT_EQ(rootProbe->marker.Get(), rightMarker);

  // The nested template itself is untouched by the overrides.
  auto gun = assets().Load<Template>("prefabs/gun.prefab.json");
  // The database hands out its cached gun, so an override that leaked into the nested template
  // would show in this instance.
  SceneObject& plain = Instantiate(*gun);
  EXPECT_EQ(plain.GetComponent<ContentMarker>()->id, 1);
  EXPECT_NE(plain.transform().Find("Barrel/Muzzle"), nullptr);
}

TEST_F(TemplateTest, LifecycleRunsAfterFieldsAndReferences) {
  auto gun = assets().Load<Template>("prefabs/gun.prefab.json");
  // Build gives a detached hierarchy owned by the caller; no scene knows it until Adopt takes it
  // over.
  auto built = gun->Build();
  auto* marker = built->GetComponent<ContentMarker>();
  // Detached: fields and references set, no lifecycle yet.
  EXPECT_TRUE(marker->events.empty());
  EXPECT_TRUE(marker->other);
  // Only ownership moves, the object stays where it is, so `marker` remains valid after this line.
  engine().activeScene().Adopt(std::move(built));
  EXPECT_EQ(marker->events, (std::vector<std::string>{"create", "enable"}));
  // Recorded during creation, which shows that the reference was set before the first handler ran
  // and not just by the end of Adopt.
  EXPECT_TRUE(marker->otherSetAtCreate);

  // The probe template's Head is inactive: its behaviour is created at its first activation.
  auto probe = assets().Load<Template>("prefabs/probe.prefab.json");
  SceneObject& root = Instantiate(*probe);
  SceneObject& head = root.transform().Find("Body/Head")->gameObject();
  auto* headMarker = head.GetComponent<ContentMarker>();
  EXPECT_TRUE(headMarker->events.empty());
  head.SetActive(true);
  EXPECT_EQ(headMarker->events, (std::vector<std::string>{"create", "enable"}));
  // "" is the template's root.
  EXPECT_EQ(headMarker->other.Get(), &root);
}

TEST_F(TemplateTest, InstantiateAtWorldPlacementUnderAParent) {
  auto gun = assets().Load<Template>("prefabs/gun.prefab.json");
  SceneObject& holder = engine().CreateObject("Holder");
  // The parent is moved and turned so that world and local placement differ. Had the arguments
  // been taken as local, the gun would not end up at (1, 2, 3); the world yaw of 45 under a parent
  // yaw of 90 means a local yaw of -45.
  holder.transform().SetPosition({10.f, 0.f, 0.f});
  holder.transform().SetRotation(math::Euler(0, 90, 0));
  SceneObject& g = Instantiate(*gun, Vec3(1.f, 2.f, 3.f), math::Euler(0, 45, 0), &holder.transform());
  EXPECT_EQ(g.parent(), &holder);
  ExpectVec(g.transform().position(), {1.f, 2.f, 3.f});
  EXPECT_LT(math::Angle(g.transform().rotation(), math::Euler(0, 45, 0)), 1e-3f);
  // One create and one enable: starting under a parent at a given placement causes no extra
  // events.
  EXPECT_EQ(g.GetComponent<ContentMarker>()->events, (std::vector<std::string>{"create", "enable"}));

  // Without a placement: the template's own, local to the parent.
  SceneObject& local = Instantiate(*gun, &holder.transform());
  ExpectVec(local.transform().localPosition(), {0.f, 0.f, 0.f});
  ExpectVec(local.transform().Find("Barrel")->localPosition(), {0.f, 0.f, 0.5f});
}

TEST_F(TemplateTest, EachFileIsParsedOncePerRun) {
  auto soldier = assets().Load<Template>("prefabs/soldier.prefab.json");
  ASSERT_TRUE(soldier);
  // Taken after the first load as the baseline. The gun appears twice in the soldier but counts
  // once.
  int parsed = assets().parseCount();
  EXPECT_EQ(parsed, 2);  // soldier and the gun it nests
  EXPECT_EQ(assets().Load<Template>("prefabs/soldier.prefab.json"), soldier);
  // Both spellings must lead to one cache entry: the "./" may not cause a second parse or a second
  // asset.
  EXPECT_EQ(assets().Load<Template>("prefabs/./gun.prefab.json"), assets().Load<Template>("prefabs/gun.prefab.json"));
  // Instances are built from the loaded template, so creating more of them reads no file.
  for (int i = 0; i < 3; ++i) Instantiate(*soldier);
  EXPECT_EQ(assets().parseCount(), parsed);
}

TEST_F(TemplateTest, ConfigurationAssetsAndMaterials) {
  auto config = assets().Load<ContentTestConfig>("configs/game.asset.json");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->lives, 7);
  EXPECT_FLOAT_EQ(config->gravity, -20.5f);
  EXPECT_EQ(config->title, "Night run");
  EXPECT_EQ(config->speeds, (EnumMap<ProbeMode, float>{{ProbeMode::Idle, 0.f}, {ProbeMode::Alert, 6.5f}}));
  ASSERT_TRUE(config->fallback);
  // The fallback is a config of its own, loaded through the reference, with values independent of
  // the outer one.
  EXPECT_EQ(config->fallback->lives, 5);
  EXPECT_FLOAT_EQ(config->fallback->gravity, -9.81f);  // not given: the declared default
  EXPECT_TRUE(config->loaded);

  auto material = assets().Load<ContentTestMaterial>("materials/outline.material.json");
  ASSERT_TRUE(material);
  EXPECT_EQ(material->shader, "unlit");
  // Channels are bytes divided by 255, so 128 gives about 0.502 and not 0.5; the comparison is
  // exact.
  EXPECT_EQ(material->color, Color(1.f, 128 / 255.f, 0.f, 128 / 255.f));
  EXPECT_EQ(material->floats, (NameMap<float>{{"_Blend", 1.f}, {"_Outline", 0.25f}}));
  EXPECT_EQ(material->textureScales.at("_Noise"), Vec2(0.5f, 4.f));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {
// Uses the plain engine fixture, since the template is constructed in the test and no content file
// is needed.
class EmptyTemplateTest : public EngineTest {};
TEST_F(EmptyTemplateTest, InstantiatingATemplateWithoutObjectsIsAnArgumentError) {
  Template empty;
  EXPECT_THROW(Instantiate(empty), std::invalid_argument);
  // The throw must leave the scene as it was, without a half-built root.
  EXPECT_EQ(engine().activeScene().rootCount(), 0);
}
}  // namespace
}  // namespace engine::testing

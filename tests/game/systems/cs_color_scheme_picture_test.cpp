/*
 * Drives two systems that restyle a picture, one by colour and one by sprite, whenever the current
 * colour scheme changes. A test picks a scheme, builds an entity holding an Image, a
 * SpriteRenderer, both or neither, and then reads the look back from those components and the
 * complaints back from the log. The scheme has to be chosen before the entity is built, because
 * building it also steps the frame in which it registers and gets its first look. The last test
 * needs no scene and checks the type keys of the components and systems.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/type_key.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "framework/core/ecs/entity.hpp"
#include "game/app_managers/m_color_schemes.hpp"
#include "game/components/c_color_scheme_picture_color.hpp"
#include "game/components/c_color_scheme_picture_sprite.hpp"
#include "game/systems/cs_color_scheme_picture_color.hpp"
#include "game/systems/cs_color_scheme_picture_sprite.hpp"
#include "tests/game/app_managers/services_fixture.hpp"

namespace gametest {
namespace {

using engine::Color;
using engine::LogLevel;
using game::CColorSchemePictureColor;
using game::CColorSchemePictureSprite;
using game::ColorSchemes;
using Lines = std::vector<std::string>;

const Color kOne{1.f, 0.f, 0.f, 1.f};
const Color kTwo{0.f, 1.f, 0.f, 1.f};
// Differs from both scheme colours, so a picture still showing it was never restyled.
const Color kUnset{0.3f, 0.3f, 0.3f, 1.f};

// The colour schemes follow level progression (one level per scheme), so a test moves the scheme by
// setting the saved level and reloading.
class PictureSystemsTest : public ServicesTest {
 protected:
  void SetUp() override {
    auto config = std::make_shared<game::ColorSchemesConfig>();
    config->ChangeLogic = game::ColorSchemeChangeLogic::ChangeWithLevelProgression;
    Make<game::MColorSchemes>("MColorSchemes", [&](game::MColorSchemes& m) { m._schemesConfig = config; });
    MakeData();
    MakeConfig();
    world_ = &MakeWorld();
    Make<game::MGame>("MGame");
    auto systems = std::make_unique<engine::SceneObject>("Systems");
    systems->AddComponent<game::CSColorSchemePictureColor>();
    systems->AddComponent<game::CSColorSchemePictureSprite>();
    engine().activeScene().Adopt(std::move(systems));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // scheme manager.
    ASSERT_NE(corvane::Managers::Resolve<game::MColorSchemes>(), nullptr);
  }

  // The enum's integer value is stored as the level number. The level is written before the reload
  // is executed, since a reload run first would still see the old level.
  void SwitchTo(ColorSchemes scheme) {
    Registered<game::MData>().Level = static_cast<int>(scheme);
    world_->LevelReloading.Execute();
  }

  // An entity carrying the picture kinds asked for and the component P; joins its system at the end
  // of the frame, like anything a level builds.
  template <class P>
  engine::SceneObject& Picture(const std::string& name, bool image, bool sprite,
                               const std::function<void(P&)>& setup = {}) {
    // The object is assembled completely while detached: the picture targets come before P, and
    // `setup` fills the scheme entries before the scene takes the object. The single frame at the
    // end lets the entity register, so a caller can check the first look straight away.
    auto object = std::make_unique<engine::SceneObject>(name);
    if (image) object->AddComponent<engine::Image>().SetColor(kUnset);
    if (sprite) object->AddComponent<engine::SpriteRenderer>().SetColor(kUnset);
    P& picture = object->AddComponent<P>();
    if (setup) setup(picture);
    object->AddComponent<corvane::Entity>();
    // The scene takes ownership and leaves `object` empty, so from here on the object is reached
    // through the returned reference.
    engine::SceneObject& live = engine().activeScene().Adopt(std::move(object));
    Frames(1);
    return live;
  }

  game::MWorld* world_ = nullptr;
};

TEST_F(PictureSystemsTest, ColourIsAppliedAtRegistrationAndAtEveryChangeToEveryTargetPresent) {
  auto colours = [](CColorSchemePictureColor& p) {
    p.SchemesColors[ColorSchemes::ColorScheme1] = kOne;
    p.SchemesColors[ColorSchemes::ColorScheme2] = kTwo;
  };
  struct Case {
    bool image, sprite;
  };
  // The passes cover Image alone, SpriteRenderer alone and both together. Each one goes back to
  // the first scheme, because the pass before it ended on the second.
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SwitchTo(ColorSchemes::ColorScheme1);
    engine::SceneObject& go = Picture<CColorSchemePictureColor>("Marker", c.image, c.sprite, colours);
    auto* picture = go.GetComponent<CColorSchemePictureColor>();
    ASSERT_NE(picture, nullptr);
    // The two variant flags must mirror exactly which targets the object was built with.
    EXPECT_EQ(picture->ImageVariant, c.image);
    EXPECT_EQ(picture->SpriteRendererVariant, c.sprite);
    // Reads the Image whenever there is one, so with both targets present the SpriteRenderer goes
    // unseen here and needs the separate check further down.
    auto current = [&] {
      return c.image ? go.GetComponent<engine::Image>()->color() : go.GetComponent<engine::SpriteRenderer>()->color();
    };
    EXPECT_EQ(current(), kOne);
    SwitchTo(ColorSchemes::ColorScheme2);
    EXPECT_EQ(current(), kTwo);
    if (c.image && c.sprite) {
      EXPECT_EQ(go.GetComponent<engine::SpriteRenderer>()->color(), kTwo);
    }
    // Removes the marker within the pass, so the next scheme switch does not act on it as well.
    engine::Engine::DestroyNow(go);
  }
}

TEST_F(PictureSystemsTest, AMissingColourEntryKeepsTheLookAndIsReportedAtRegistrationAndEachChangeToIt) {
  SwitchTo(ColorSchemes::ColorScheme3);
  // Drops whatever was logged up to now, since the error lines are compared as a complete list
  // below.
  log().Clear();
  engine::SceneObject& go = Picture<CColorSchemePictureColor>("Badge", true, false, [](CColorSchemePictureColor& p) {
    p.SchemesColors[ColorSchemes::ColorScheme1] = kOne;
  });
  const std::string line = "[CSColorSchemePictureColor]: Badge doesn't have color entry for 'ColorScheme3' color scheme.";
  EXPECT_EQ(log().Lines(LogLevel::Error), (Lines{line}));
  EXPECT_EQ(go.GetComponent<engine::Image>()->color(), kUnset);
  SwitchTo(ColorSchemes::ColorScheme1);
  EXPECT_EQ(go.GetComponent<engine::Image>()->color(), kOne);
  SwitchTo(ColorSchemes::ColorScheme3);
  EXPECT_EQ(go.GetComponent<engine::Image>()->color(), kOne);  // the previous look stays
  // One report comes from registration under ColorScheme3 and one from the switch back to it. The
  // switch to ColorScheme1 in between has an entry and adds none.
  EXPECT_EQ(log().Count(line), 2u);
}

TEST_F(PictureSystemsTest, SpritesFollowTheSchemeAndAMissingEntryIsReported) {
  // Both sprites use the same built-in texture, so they can be told apart only as separate sprite
  // objects.
  auto first = engine::Sprite::Create(engine::BuiltinTexture::White);
  auto second = engine::Sprite::Create(engine::BuiltinTexture::White);
  SwitchTo(ColorSchemes::ColorScheme2);
  log().Clear();
  engine::SceneObject& go = Picture<CColorSchemePictureSprite>("Sign", true, true, [&](CColorSchemePictureSprite& p) {
    p.SchemesSprites[ColorSchemes::ColorScheme1] = first;
    p.SchemesSprites[ColorSchemes::ColorScheme2] = second;
  });
  EXPECT_EQ(go.GetComponent<engine::Image>()->sprite(), second);
  EXPECT_EQ(go.GetComponent<engine::SpriteRenderer>()->sprite(), second);
  SwitchTo(ColorSchemes::ColorScheme1);
  EXPECT_EQ(go.GetComponent<engine::Image>()->sprite(), first);
  // ColorScheme3 has no entry, so the sprite set by the switch to ColorScheme1 has to stay.
  SwitchTo(ColorSchemes::ColorScheme3);
  EXPECT_EQ(go.GetComponent<engine::SpriteRenderer>()->sprite(), first);
  // The entity has two targets but a single line is expected: a missing entry is reported per
  // entity, not per target.
  EXPECT_EQ(log().Lines(LogLevel::Error),
            (Lines{"[CSColorSchemePictureSprite]: Sign doesn't have sprite entry for 'ColorScheme3' color scheme."}));
}

TEST_F(PictureSystemsTest, APictureLeavingItsSystemStopsFollowing) {
  SwitchTo(ColorSchemes::ColorScheme1);
  engine::SceneObject& go = Picture<CColorSchemePictureColor>("Marker", true, false, [](CColorSchemePictureColor& p) {
    p.SchemesColors[ColorSchemes::ColorScheme1] = kOne;
    p.SchemesColors[ColorSchemes::ColorScheme2] = kTwo;
  });
  // Leaving the system takes until the end of a frame, hence the step before the scheme moves.
  // ColorScheme2 does have an entry, so a colour that stays at kOne shows that the picture left,
  // not that its entry was missing.
  go.GetComponent<CColorSchemePictureColor>()->Disable();
  Frames(1);
  SwitchTo(ColorSchemes::ColorScheme2);
  EXPECT_EQ(go.GetComponent<engine::Image>()->color(), kOne);
}

TEST_F(PictureSystemsTest, APictureComponentWithNothingToRestyleReportsItselfAndGoes) {
  struct Case {
    bool sprite;
    std::string line;
  };
  const std::vector<Case> cases = {
      {false, "[CColorSchemePictureColor]: Plain has neither an Image nor a SpriteRenderer component, so there is no "
              "picture to restyle."},
      {true, "[CColorSchemePictureSprite]: Plain has neither an Image nor a SpriteRenderer component, so there is no "
             "picture to restyle."},
  };
  // Both kinds are built without any target. The frame stepped by Picture is enough for the
  // component to log its line and remove itself, while the object stays and is destroyed at the
  // end of the pass.
  for (const Case& c : cases) {
    log().Clear();
    engine::SceneObject& go = c.sprite ? Picture<CColorSchemePictureSprite>("Plain", false, false)
                                       : Picture<CColorSchemePictureColor>("Plain", false, false);
    EXPECT_EQ(log().Lines(LogLevel::Error), (Lines{c.line}));
    EXPECT_EQ(go.GetComponent<CColorSchemePictureColor>(), nullptr);
    EXPECT_EQ(go.GetComponent<CColorSchemePictureSprite>(), nullptr);
    engine::Engine::DestroyNow(go);
  }
}

// Content names the four classes by their short names: each kind is a class of its own, and the shared
// parts they are made from are nothing content can make.
TEST(PictureKinds, KeepTheirNamesAndTheSharedPartsCannotBeMadeFromContent) {
  struct Case {
    // Held by reference because the lookup below compares addresses: a copied key would never
    // equal the registered one.
    const engine::TypeKey& key;
    const char* name;
  };
  for (const Case& c : {Case{engine::TypeKeyOf<CColorSchemePictureColor>(), "game::CColorSchemePictureColor"},
                        Case{engine::TypeKeyOf<CColorSchemePictureSprite>(), "game::CColorSchemePictureSprite"},
                        Case{engine::TypeKeyOf<game::CSColorSchemePictureColor>(), "game::CSColorSchemePictureColor"},
                        Case{engine::TypeKeyOf<game::CSColorSchemePictureSprite>(), "game::CSColorSchemePictureSprite"}}) {
    EXPECT_EQ(c.key.Name(), c.name);
    EXPECT_EQ(engine::TypeKey::Find(c.key.ShortName()), &c.key) << c.name;
    EXPECT_TRUE(c.key.CanCreate()) << c.name;
    // Fatal on purpose, as the next line dereferences the base.
    ASSERT_NE(c.key.Base(), nullptr);
    EXPECT_FALSE(c.key.Base()->CanCreate()) << c.name;
  }
}

}  // namespace
}  // namespace gametest

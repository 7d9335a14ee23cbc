/*
 * Checks the two-way mapping between layer numbers and names in LayerMask, and the masks built
 * from names. A lookup that finds nothing answers with a value, -1 for a name and an empty string
 * for a number, while a name that SetLayerName cannot accept throws std::invalid_argument. The
 * refusal test reads the names back afterwards, because a refused call must not leave a partial
 * change behind.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/layers.hpp"
#include "tests/support/refusal.hpp"

namespace engine {
namespace {

// The names live for the whole program, so each test names a layer of its own that nothing else uses.

TEST(LayerMaskTest, BuiltInLayersHaveTheirNamesAndUserLayersStartUnnamed) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), layers::kDefault);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), layers::kIgnoreRaycast);
  EXPECT_EQ(LayerMask::LayerToName(layers::kUI), "UI");
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  // 31 is the last layer and 32 the first number past it. Both read as empty, so an empty answer
  // does not tell an unnamed layer from an invalid number.
  EXPECT_EQ(LayerMask::LayerToName(31), "");
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  EXPECT_EQ(LayerMask::LayerToName(-1), "");
  // Unnamed layers read as an empty string, yet looking that string up must not match one of them.
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);
}

TEST(LayerMaskTest, ANamedUserLayerReadsByNameInLookupsAndMasks) {
  LayerMask::SetLayerName(20, "Scaffold");
  EXPECT_EQ(LayerMask::NameToLayer("Scaffold"), 20);
  EXPECT_EQ(LayerMask::LayerToName(20), "Scaffold");
  // "Nowhere" names no layer and adds no bit, so only layers 20 and 5 are in the mask.
  EXPECT_EQ(LayerMask::GetMask({"Scaffold", "UI", "Nowhere"}), LayerMask::Bit(20) | LayerMask::Bit(layers::kUI));

  // The same name again changes nothing; a new name replaces the old one.
  LayerMask::SetLayerName(20, "Scaffold");
  EXPECT_EQ(LayerMask::NameToLayer("Scaffold"), 20);
  LayerMask::SetLayerName(20, "Gantry");
  EXPECT_EQ(LayerMask::NameToLayer("Gantry"), 20);
  EXPECT_EQ(LayerMask::NameToLayer("Scaffold"), -1);
}

TEST(LayerMaskTest, RefusedNamesLeaveEveryLayerAsItWas) {
  // The last row below needs a name that another user layer already holds.
  LayerMask::SetLayerName(21, "Rigging");
  struct Row {
    const char* why;
    int layer;
    const char* name;
    const char* message;
  };
  for (const Row& row : {
           Row{"a built-in layer", layers::kUI, "Menus", "layer: 5 is not a user layer (8..31)"},
           Row{"an unnamed layer below the user range", 7, "Menus", "layer: 7 is not a user layer (8..31)"},
           Row{"past the last layer", 32, "Menus", "layer: 32 is not a user layer (8..31)"},
           Row{"negative", -1, "Menus", "layer: -1 is not a user layer (8..31)"},
           Row{"an empty name", 22, "", "name: a layer's name is not empty"},
           Row{"a built-in layer's name", 22, "UI", "name: 'UI' is layer 5's"},
           Row{"another user layer's name", 22, "Rigging", "name: 'Rigging' is layer 21's"},
       }) {
    SCOPED_TRACE(row.why);
    testing::ExpectThrowsWithText<std::invalid_argument>([&] { LayerMask::SetLayerName(row.layer, row.name); },
                                                         row.message);
  }
  EXPECT_EQ(LayerMask::LayerToName(layers::kUI), "UI");
  // Three rows aimed at layer 22, a valid user layer, so only their names were at fault and none
  // of them may have stuck.
  EXPECT_EQ(LayerMask::LayerToName(22), "");
  EXPECT_EQ(LayerMask::NameToLayer("Rigging"), 21);
  EXPECT_EQ(LayerMask::NameToLayer("Menus"), -1);
}

}  // namespace
}  // namespace engine

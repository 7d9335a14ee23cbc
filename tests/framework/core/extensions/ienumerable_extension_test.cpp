/*
 * Checks the sequence helpers (visiting, random choice, inclusion) and the enum helpers. Random
 * choices are tested by drawing many times and looking at which values turned up, failures by the
 * exception type or the logged line, or both. Excluding an enum's only value is expected to fail
 * exactly as choosing from an empty sequence does.
 */
#include "framework/core/extensions/ienumerable_extension.hpp"

#include <gtest/gtest.h>

#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/extensions/enum_extension.hpp"
#include "tests/support/engine_fixture.hpp"

namespace extensiontest {

// The sizes matter: excluding one value of Pair leaves a single possible answer, and excluding the
// one value of Lonely leaves none.
ENGINE_ENUM(Colour, Red, Green, Blue)
ENGINE_ENUM(Pair, Left, Right)
ENGINE_ENUM(Lonely, Only)

using corvane::EnumExtension;
using corvane::IEnumerableExtension;

class ExtensionTest : public engine::testing::EngineTest {};

TEST_F(ExtensionTest, ForEachVisitsInOrderAndPassesFailuresOn) {
  std::vector<int> seen;
  IEnumerableExtension::ForEach(std::list<int>{3, 1, 2}, [&](int v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2}));
  seen.clear();
  EXPECT_THROW(IEnumerableExtension::ForEach(std::vector<int>{1, 2, 3},
                                             [&](int v) {
                                               // Throws before recording, so 2 is missing from the
                                               // result, and 3 is missing because the visit stops
                                               // there.
                                               if (v == 2) throw std::runtime_error("stop");
                                               seen.push_back(v);
                                             }),
               std::runtime_error);
  EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST_F(ExtensionTest, RandomElementOfOneIsThatElement) {
  for (int i = 0; i < 20; ++i) EXPECT_EQ(IEnumerableExtension::GetRandomElement(std::vector<std::string>{"x"}), "x");
}

TEST_F(ExtensionTest, RandomElementReachesEveryPositionOfANonRandomAccessSequence) {
  // A fixed seed makes the draws repeatable. With even odds, 400 draws from four elements would
  // practically never miss one.
  engine::Random::Seed(7);
  // A list has no indexing, so the helper must reach its chosen element by walking.
  std::list<int> source{10, 20, 30, 40};
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) seen.insert(IEnumerableExtension::GetRandomElement(source));
  EXPECT_EQ(seen, (std::set<int>{10, 20, 30, 40}));
}

TEST_F(ExtensionTest, RandomElementOfAnEmptySequenceLogsThenThrowsAnIndexError) {
  EXPECT_THROW(IEnumerableExtension::GetRandomElement(std::vector<int>{}), std::out_of_range);
  EXPECT_EQ(log().Lines(engine::LogLevel::Error),
            (std::vector<std::string>{"Couldn't get random element. Source IEnumerable is empty."}));
}

TEST_F(ExtensionTest, InclusionTests) {
  const std::vector<int> source{1, 2, 3};
  const std::vector<int> none;
  struct Row {
    std::vector<int> target;
    bool all;
    bool any;
  };
  // Empty target: vacuously all, never any. Then partial, full and disjoint overlaps.
  const Row rows[] = {{none, true, false}, {{2}, true, true}, {{3, 1}, true, true}, {{1, 9}, false, true},
                      {{8, 9}, false, false}, {{2, 2}, true, true}};
  // For example, {1, 9} against {1, 2, 3}: 9 is missing, so not all, but 1 is found, so any. {2,
  // 2} counts as fully contained although the source holds a single 2.
  for (const Row& row : rows) {
    EXPECT_EQ(IEnumerableExtension::ContainsAllItems(source, row.target), row.all) << row.target.size();
    EXPECT_EQ(IEnumerableExtension::ContainsAnyItems(source, row.target), row.any) << row.target.size();
  }
  EXPECT_FALSE(IEnumerableExtension::ContainsAllItems(none, std::vector<int>{1}));
}

TEST_F(ExtensionTest, EnumHelpers) {
  EXPECT_EQ(EnumExtension::EntriesCount<Colour>(), 3);
  EXPECT_EQ(EnumExtension::EntriesCount<Lonely>(), 1);
  std::set<Colour> seen;
  for (int i = 0; i < 300; ++i) {
    seen.insert(EnumExtension::RandomFrom<Colour>());
    EXPECT_NE(EnumExtension::RandomFromWithExclude(Colour::Green), Colour::Green);
    // With Left excluded, Right is the only value left, so the result is certain on every draw.
    EXPECT_EQ(EnumExtension::RandomFromWithExclude(Pair::Left), Pair::Right);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(EnumExtension::RandomFrom<Lonely>(), Lonely::Only);
}

TEST_F(ExtensionTest, ExcludingTheOnlyValueFailsAsAnEmptySequence) {
  EXPECT_THROW(EnumExtension::RandomFromWithExclude(Lonely::Only), std::out_of_range);
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "Couldn't get random element. Source IEnumerable is empty."));
}

}  // namespace extensiontest

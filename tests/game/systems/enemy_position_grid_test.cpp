/*
 * Tests position queries: Build takes an array of points, and Query passes indices into that array
 * to a callback. Random clouds are compared with a brute-force scan, then infinite, NaN, huge and
 * empty input is tried. Found gathers the results for both tests.
 */
#include "game/systems/enemy_position_grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/random.hpp"

namespace gametest {
namespace {

using engine::Vec3;
using game::EnemyPositionGrid;

// The callback returns true so the query runs to its end; the set's insert fails on a repeat,
// which exposes an index yielded twice.
std::set<std::uint32_t> Found(const EnemyPositionGrid& grid, const Vec3& centre, float reach) {
  std::set<std::uint32_t> out;
  grid.Query(centre, reach, [&](std::uint32_t i) {
    EXPECT_TRUE(out.insert(i).second) << "each item once";
    return true;
  });
  return out;
}

TEST(EnemyPositionGridTest, AQueryYieldsEveryItemWithinReachAlongXAndZ) {
  engine::Random::Seed(3);
  for (float spread : {5.f, 60.f, 5000.f}) {  // one cell, many cells, cells widened past the cap
    std::vector<Vec3> points;
    for (int i = 0; i < 300; ++i)
      points.emplace_back(engine::Random::Range(-spread, spread), engine::Random::Range(-3.f, 3.f),
                          engine::Random::Range(-spread, spread));
    EnemyPositionGrid grid;
    grid.Build(points);
    for (int q = 0; q < 50; ++q) {
      const Vec3 centre(engine::Random::Range(-spread, spread), 0.f, engine::Random::Range(-spread, spread));
      const float reach = engine::Random::Range(0.f, spread * 0.3f);
      const std::set<std::uint32_t> found = Found(grid, centre, reach);
      for (std::uint32_t i = 0; i < points.size(); ++i) {
        // Only a missing item fails; extra indices from outside the square are tolerated. Height
        // plays no part, and an item exactly at reach must be found.
        if (std::abs(points[i].x - centre.x) <= reach && std::abs(points[i].z - centre.z) <= reach) {
          EXPECT_TRUE(found.count(i)) << "spread " << spread << ", item " << i;
        }
      }
    }
  }
}

TEST(EnemyPositionGridTest, PositionsAndCentresOffTheMapAreHandledAndAnEarlyStopEndsTheQuery) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EnemyPositionGrid grid;
  grid.Build({{0.f, 0.f, 0.f}, {inf, 0.f, 1.f}, {nan, 0.f, nan}, {1e30f, 0.f, -1e30f}, {3.f, 0.f, 3.f}});
  EXPECT_EQ(Found(grid, {0.f, 0.f, 0.f}, 1.f).count(0), 1u);
  EXPECT_EQ(Found(grid, {inf, 0.f, 1.f}, 1.f).count(1), 1u) << "an infinite one sits in the border cell";
  EXPECT_EQ(Found(grid, {0.f, 0.f, 0.f}, 1e35f).size(), 5u) << "a huge reach covers every cell";
  int visits = 0;
  // The callback returns 1 < 2, true, then 2 < 2, false, so the query stops with three of the five
  // items unvisited and itself returns false.
  EXPECT_FALSE(grid.Query({0.f, 0.f, 0.f}, 1e35f, [&](std::uint32_t) { return ++visits < 2; }));
  EXPECT_EQ(visits, 2);
  EnemyPositionGrid empty;
  empty.Build({});
  EXPECT_TRUE(Found(empty, {0.f, 0.f, 0.f}, 10.f).empty());
}

}  // namespace
}  // namespace gametest

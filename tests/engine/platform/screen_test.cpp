#include "engine/platform/screen.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/engine.hpp"

namespace engine {
namespace {

// The screen belongs to the engine run: each test starts a fresh one.
class ScreenTest : public ::testing::Test {
 protected:
  Engine engine_;
};

TEST_F(ScreenTest, SafeAreaIsTheWholeScreenUntilSet) {
  Screen::SetSize(1080, 1920);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1080, 1920}));
  Screen::SetSafeArea({0, 80, 1080, 1760});
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 80, 1080, 1760}));
  Screen::ClearSafeArea();
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1080, 1920}));
}

TEST_F(ScreenTest, RejectsSizesAndSafeAreasThatCannotBeAndKeepsTheOldState) {
  Screen::SetSize(1080, 1920);
  Screen::SetSafeArea({0, 80, 1080, 1760});
  EXPECT_THROW(Screen::SetSize(0, 100), std::invalid_argument);
  EXPECT_THROW(Screen::SetSafeArea({0, 0, 1081, 10}), std::invalid_argument);
  EXPECT_THROW(Screen::SetSafeArea({-1, 0, 10, 10}), std::invalid_argument);
  EXPECT_EQ(Screen::width(), 1080);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 80, 1080, 1760}));
  // A resize the safe area no longer fits drops it; one it fits keeps it.
  Screen::SetSize(1200, 2000);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 80, 1080, 1760}));
  Screen::SetSize(540, 960);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 540, 960}));
}

}  // namespace
}  // namespace engine

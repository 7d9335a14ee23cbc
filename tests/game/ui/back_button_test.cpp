#include "game/ui/back_button.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/platform/key_presses.hpp"

namespace game {
namespace {

// The subscribers belong to the engine run: each test starts a fresh one.
class BackButtonTest : public ::testing::Test {
 protected:
  engine::Engine engine_;
};

// The latest screen to listen hears a back press first; one that uses it stops it there, one that does
// not passes it on. Escape and Android's back key count, other keys do not; nobody listening means
// nobody watches the keyboard.
TEST_F(BackButtonTest, ThePressGoesToTheLatestListenerThatUsesIt) {
  std::vector<std::string> heard;
  bool topUses = false;
  engine::Disposable first = BackButton::Subscribe([&] {
    heard.push_back("first");
    return true;
  });
  engine::Disposable top = BackButton::Subscribe([&] {
    heard.push_back("top");
    return topUses;
  });
  const std::size_t watchers = engine::KeyPresses::listenerCount();

  engine::KeyPresses::Raise("Escape");
  EXPECT_EQ(heard, (std::vector<std::string>{"top", "first"})) << "not used on top: passed on";
  heard.clear();
  topUses = true;
  engine::KeyPresses::Raise("AC Back");
  EXPECT_EQ(heard, (std::vector<std::string>{"top"}));
  heard.clear();
  engine::KeyPresses::Raise("Return");
  EXPECT_TRUE(heard.empty());

  top.Dispose();
  EXPECT_TRUE(BackButton::Press());
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
  first.Dispose();
  EXPECT_EQ(BackButton::subscriberCount(), 0u);
  EXPECT_EQ(engine::KeyPresses::listenerCount(), watchers - 1) << "the keyboard watch went with the last listener";
  EXPECT_FALSE(BackButton::Press());
}

// A screen that closes on the press ends the listening of screens below it: they do not hear it.
TEST_F(BackButtonTest, AListenerEndedDuringThePressIsNotCalled) {
  std::vector<std::string> heard;
  engine::Disposable below = BackButton::Subscribe([&] {
    heard.push_back("below");
    return true;
  });
  engine::Disposable top = BackButton::Subscribe([&] {
    heard.push_back("top");
    below.Dispose();
    return false;
  });
  EXPECT_FALSE(BackButton::Press());
  EXPECT_EQ(heard, (std::vector<std::string>{"top"}));
}

}  // namespace
}  // namespace game

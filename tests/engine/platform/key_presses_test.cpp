/*
 * Checks that key presses reach subscribers by name, whether pushed through SDL's event queue or
 * raised directly, and that subscriptions may change while a press is being delivered.
 */
#include "engine/platform/key_presses.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

#include <string>
#include <vector>

namespace engine {
namespace {

// The listeners belong to the engine run: each test starts a fresh one.
class KeyPressesTest : public ::testing::Test {
 protected:
  Engine engine_;
};

TEST_F(KeyPressesTest, AKeyDownInSdlsQueueReachesListenersByNameAndRepeatsDoNot) {
  std::vector<std::string> heard;
  KeyPresses::ListenerId id = KeyPresses::Subscribe([&](std::string_view key) { heard.emplace_back(key); });
  ASSERT_TRUE(KeyPresses::PushToEventQueue("F3"));
  // The true flag marks a repeat: the push succeeds, yet adds no second "F3" to what was heard.
  ASSERT_TRUE(KeyPresses::PushToEventQueue("F3", true));
  ASSERT_TRUE(KeyPresses::PushToEventQueue("g"));
  EXPECT_FALSE(KeyPresses::PushToEventQueue("NoSuchKey"));
  EXPECT_EQ(heard, (std::vector<std::string>{"F3", "G"})) << "heard as they enter the queue, by SDL's names";

  KeyPresses::Unsubscribe(id);
  ASSERT_TRUE(KeyPresses::PushToEventQueue("F3"));
  EXPECT_EQ(heard.size(), 2u);
}

TEST_F(KeyPressesTest, AListenerMayUnsubscribeItselfOrAddAnotherDuringAPress) {
  std::vector<std::string> heard;
  // Declared before subscribing because the lambda needs its own id, which exists only once
  // Subscribe returns.
  KeyPresses::ListenerId self = 0;
  KeyPresses::ListenerId added = 0;
  self = KeyPresses::Subscribe([&](std::string_view key) {
    heard.push_back("once " + std::string(key));
    KeyPresses::Unsubscribe(self);
    // Runs after the listener removed itself, so its captures must outlive that removal.
    added = KeyPresses::Subscribe([&](std::string_view k) { heard.push_back("later " + std::string(k)); });
  });
  // The listener added during F3 first hears F4, giving two entries, not three.
  KeyPresses::Raise("F3");
  KeyPresses::Raise("F4");
  EXPECT_EQ(heard, (std::vector<std::string>{"once F3", "later F4"}));
  KeyPresses::Unsubscribe(added);
  EXPECT_EQ(KeyPresses::listenerCount(), 0u);
}

}  // namespace
}  // namespace engine

/*
 * Checks that a listener may remove and add others from inside the event it is hearing: the
 * removal counts at once, the addition from the next raise.
 */
#include "engine/platform/window_events.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"

#include <vector>

namespace engine {
namespace {

// The listeners belong to the engine run: each test starts a fresh one.
class WindowEventsTest : public ::testing::Test {
 protected:
  Engine engine_;
};

TEST_F(WindowEventsTest, ListenersMaySubscribeAndUnsubscribeWhileAnEventIsRaised) {
  std::vector<std::string> heard;
  // Declared ahead of the listeners because the first lambda captures both ids by reference;
  // `second` gets its real value before anything is raised.
  WindowEvents::ListenerId second = 0, late = 0;
  auto first = WindowEvents::Subscribe([&](WindowEvent e) {
    heard.push_back("first");
    if (e == WindowEvent::FocusLost) {
      WindowEvents::Unsubscribe(second);  // removed before its turn: not called
      late = WindowEvents::Subscribe([&](WindowEvent) { heard.push_back("late"); });
    }
  });
  second = WindowEvents::Subscribe([&](WindowEvent) { heard.push_back("second"); });
  WindowEvents::Raise(WindowEvent::FocusLost);
  EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
  heard.clear();
  WindowEvents::Raise(WindowEvent::EnteredBackground);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));
  WindowEvents::Unsubscribe(first);
  WindowEvents::Unsubscribe(late);
  EXPECT_EQ(WindowEvents::listenerCount(), 0u);
}

}  // namespace
}  // namespace engine

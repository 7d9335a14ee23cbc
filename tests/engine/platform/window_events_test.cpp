#include "engine/platform/window_events.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(WindowEventsTest, ListenersMaySubscribeAndUnsubscribeWhileAnEventIsRaised) {
  std::vector<std::string> heard;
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

// ui_event.hpp comes first: it must compile on its own.
#include "engine/ui/ui_event.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing {
namespace {

using Heard = std::vector<std::string>;

// Each listener writes "<name>:<event>"; the events are numbered by the test.
class UiEventTest : public ::testing::Test {
 protected:
  // The name is captured by copy because the listener outlives the argument; heard_ is reached
  // through this, so the listener must not be invoked after the fixture is gone.
  UiEvent<int>::Listener Writer(const std::string& name) {
    return [this, name](int event) { heard_.push_back(name + ":" + std::to_string(event)); };
  }
  UiEvent<int> event_;
  Heard heard_;
};

TEST_F(UiEventTest, AListenerAddedDuringAnEventFirstHearsTheNextOne) {
  bool added = false;
  event_.AddListener([&](int e) {
    heard_.push_back("adder:" + std::to_string(e));
    if (!added) {
      added = true;
      event_.AddListener(Writer("late"));
    }
  });
  event_.AddListener(Writer("second"));
  event_.Invoke(1);
  EXPECT_EQ(heard_, (Heard{"adder:1", "second:1"})) << "the listener added during event 1 heard it";
  // The addition counts at once, even though the new listener has not been called yet.
  EXPECT_EQ(event_.listenerCount(), 3u);
  event_.Invoke(2);
  EXPECT_EQ(heard_, (Heard{"adder:1", "second:1", "adder:2", "second:2", "late:2"}));
}

TEST_F(UiEventTest, AListenerAddedDuringAnEventHearsAnEventRaisedLaterInsideIt) {
  // The inner event is raised after the addition: for the added listener it is the next event.
  bool raised = false;
  event_.AddListener([&](int e) {
    heard_.push_back("raiser:" + std::to_string(e));
    // Stops the recursion: the inner Invoke calls this listener again, which would otherwise raise
    // event 2 without end.
    if (raised) return;
    raised = true;
    event_.AddListener(Writer("late"));
    event_.Invoke(2);
  });
  event_.AddListener(Writer("second"));
  event_.Invoke(1);
  // Event 2 runs to its end inside the first listener, then event 1 resumes with "second". "late"
  // hears 2 but not 1, which began before it was added.
  EXPECT_EQ(heard_, (Heard{"raiser:1", "raiser:2", "second:2", "late:2", "second:1"}));
}

TEST_F(UiEventTest, AListenerRemovedDuringAnEventIsNotCalledLaterInIt) {
  // Captured by reference, since the id is known only after the next AddListener; the lambda reads
  // it when the event is raised.
  UiEvent<int>::ListenerId second = 0;
  const UiEvent<int>::ListenerId first = event_.AddListener([&](int e) {
    heard_.push_back("first:" + std::to_string(e));
    event_.RemoveListener(second);
  });
  second = event_.AddListener(Writer("second"));
  event_.AddListener(Writer("third"));
  event_.Invoke(1);
  EXPECT_EQ(heard_, (Heard{"first:1", "third:1"}));
  EXPECT_EQ(event_.listenerCount(), 2u);
  event_.RemoveListener(first);
  event_.Invoke(2);
  EXPECT_EQ(heard_, (Heard{"first:1", "third:1", "third:2"}));
}

TEST_F(UiEventTest, AListenerThatReplacesItselfKeepsTheOrderOfTheOthers) {
  UiEvent<int>::ListenerId self = 0;
  event_.AddListener(Writer("a"));
  // The lambda still uses its captures after removing itself, so the event must keep the callable
  // alive until it returns. The replacement goes to the end, not into the freed place, and first
  // hears event 2.
  self = event_.AddListener([&](int e) {
    heard_.push_back("once:" + std::to_string(e));
    event_.RemoveListener(self);
    event_.AddListener(Writer("replacement"));
  });
  event_.AddListener(Writer("b"));
  event_.Invoke(1);
  event_.Invoke(2);
  EXPECT_EQ(heard_, (Heard{"a:1", "once:1", "b:1", "a:2", "b:2", "replacement:2"}));
  EXPECT_EQ(event_.listenerCount(), 3u);
}

}  // namespace
}  // namespace engine::testing

#include "engine/async/cancellation_token.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/async/cancellation_source.hpp"

namespace engine {
namespace {

// A loop that waits with the same token every frame registers and unregisters once per wait: the token
// must not keep an entry for each of them.
TEST(CancellationTest, UnregisteringOnALiveTokenLeavesNoEntryBehind) {
  CancellationSource source;
  CancellationToken token = source.Token();
  int calls = 0;
  {
    CancellationRegistration kept = token.Register([&] { ++calls; });
    for (int i = 0; i < 1000; ++i) {
      CancellationRegistration r = token.Register([&] { calls += 100; });
    }
    EXPECT_EQ(token.registrationCount(), 1u);
    source.Cancel();
  }
  EXPECT_EQ(calls, 1);
}

// A callback unregistering another during Cancel(), and a callback whose captured state unregisters a
// third when it is dropped.
TEST(CancellationTest, UnregisteringFromCallbacksAndFromDroppedCaptures) {
  CancellationSource source;
  CancellationToken token = source.Token();
  std::vector<int> ran;
  std::optional<CancellationRegistration> second;
  std::optional<CancellationRegistration> third;
  CancellationRegistration first = token.Register([&] {
    ran.push_back(1);
    second.reset();
  });
  second = token.Register([&] { ran.push_back(2); });
  third = token.Register([&] { ran.push_back(3); });
  struct UnregistersOnDrop {
    std::optional<CancellationRegistration>* target;
    ~UnregistersOnDrop() {
      if (target) target->reset();
    }
  };
  auto holder = std::make_shared<UnregistersOnDrop>(UnregistersOnDrop{&third});
  std::optional<CancellationRegistration> fourth = token.Register([holder] {});
  holder.reset();
  fourth.reset();  // drops the capture, which unregisters the third while the list is being changed
  source.Cancel();
  EXPECT_EQ(ran, std::vector<int>{1});
}

}  // namespace
}  // namespace engine

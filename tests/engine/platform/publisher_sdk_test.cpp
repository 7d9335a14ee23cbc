/*
 * Checks that a set-up request reaches whichever SDK is current: the default counts and logs it,
 * while an installed replacement takes the call and the log stays empty.
 */
#include "engine/platform/publisher_sdk.hpp"

#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using PublisherSdkTest = testing::EngineTest;

TEST_F(PublisherSdkTest, TheDefaultSetUpIsALoggedNoOp) {
  auto* logged = dynamic_cast<LoggedPublisherSdk*>(&PublisherSdk::Current());
  ASSERT_NE(logged, nullptr);
  // Compared as a difference, so set-ups counted earlier on this object don't matter.
  int before = logged->setUpCalls();
  PublisherSdk::Current().SetUp();
  EXPECT_EQ(logged->setUpCalls(), before + 1);
  EXPECT_EQ(log().Lines(), std::vector<std::string>{"[PublisherSdk]: set-up requested; no publisher SDK in this build"});
}

TEST_F(PublisherSdkTest, AnInstalledSdkReceivesTheCall) {
  struct Counting : PublisherSdk {
    int* calls;
    explicit Counting(int* c) : calls(c) {}
    void SetUp() override { ++*calls; }
  };
  int calls = 0;
  auto previous = PublisherSdk::Install(std::make_unique<Counting>(&calls));
  PublisherSdk::Current().SetUp();
  // Put back before the test returns, because Counting holds a raw pointer to the local calls.
  PublisherSdk::Install(std::move(previous));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log().Lines().empty());
}

}  // namespace
}  // namespace engine

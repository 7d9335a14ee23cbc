/*
 * Runs the preload and rate-us operations through Operations::Run and checks what they leave
 * behind: a task already completed, a log without lines, and the addresses handed to a recording
 * URL opener. The fixture puts that opener in place of the installed one and spawns an object
 * carrying both operations beside Operations. A test sets the package identifier and store base
 * address in the shared AppSettings, runs the operation, then reads the opener's list. The
 * destructor hands settings and opener back, so no values leak into a later test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/app_settings.hpp"
#include "engine/platform/recording_url_opener.hpp"
#include "engine/platform/url_opener.hpp"
#include "framework/core/operations/operations.hpp"
#include "game/app_operations/preload_operation.hpp"
#include "game/app_operations/show_rate_us_operation.hpp"
#include "tests/framework/support/corvane_test.hpp"

namespace game {
namespace {

using corvane::Operations;

class AppOperationsTest : public corvane::testing::CorvaneTest {
 protected:
  // The identifier and store address are copied in the initialiser list, before a test can change
  // them.
  AppOperationsTest()
      : savedIdentifier_(engine::AppSettings::Current().packageIdentifier()),
        savedStore_(engine::AppSettings::Current().storeBaseAddress()) {
    auto opener = std::make_unique<engine::RecordingUrlOpener>();
    // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
    // empty.
    opener_ = opener.get();
    // Install returns the opener it displaces; the fixture owns that one until the destructor
    // installs it again.
    previousOpener_ = engine::UrlOpener::Install(std::move(opener));
    Spawn<PreloadOperation, ShowRateUsOperation, Operations>("Operations");
  }
  ~AppOperationsTest() override {
    engine::AppSettings::Current().SetPackageIdentifier(savedIdentifier_);
    engine::AppSettings::Current().SetStoreBaseAddress(savedStore_);
    engine::UrlOpener::Install(std::move(previousOpener_));
  }

  // Not owned: the installed opener belongs to UrlOpener, and this pointer serves only until the
  // destructor replaces it.
  engine::RecordingUrlOpener* opener_ = nullptr;

 private:
  std::string savedIdentifier_, savedStore_;
  std::unique_ptr<engine::UrlOpener> previousOpener_;
};

TEST_F(AppOperationsTest, PreloadCompletesAtOnce) {
  engine::Task<> run = Operations::Run<PreloadOperation>();
  // No frame is run in between, so the task has to be complete by the time Run returns.
  EXPECT_TRUE(run.IsCompletedSuccessfully());
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(AppOperationsTest, RateUsOpensTheStorePageOfThePackageAtOnce) {
  struct Case {
    const char* why;
    const char* store;
    const char* id;
    const char* opened;
  };
  const std::vector<Case> cases = {
      {"the default store", "https://play.google.com", "com.corvane.stealth",
       "https://play.google.com/store/apps/details?id=com.corvane.stealth"},
      {"a store with a port and a path; its trailing '/' is dropped", "https://store.example.org:8443/mirror/",
       "org.example.Spider_2", "https://store.example.org:8443/mirror/store/apps/details?id=org.example.Spider_2"},
  };
  for (const Case& c : cases) {
    // Fatal on refusal, because a refused setter keeps the former value and the address compared
    // below would belong to another case.
    ASSERT_TRUE(engine::AppSettings::Current().SetStoreBaseAddress(c.store)) << c.why;
    ASSERT_TRUE(engine::AppSettings::Current().SetPackageIdentifier(c.id)) << c.why;
    // The opener's list grows across the cases: it holds 0 entries before the first run and 1
    // before the second, which must then leave 2.
    const std::size_t before = opener_->opened().size();
    engine::Task<> run = Operations::Run<ShowRateUsOperation>();
    EXPECT_TRUE(run.IsCompletedSuccessfully()) << c.why;
    ASSERT_EQ(opener_->opened().size(), before + 1) << c.why;
    EXPECT_EQ(opener_->opened().back(), c.opened) << c.why;
  }
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(AppOperationsTest, AnIdentifierThatIsNoReverseDomainNameNeverReachesTheStoreAddress) {
  ASSERT_TRUE(engine::AppSettings::Current().SetPackageIdentifier("com.corvane.stealth"));
  struct Case {
    const char* id;
    const char* why;
  };
  // Each would change the address if it got in: a second query parameter, a fragment, a path, a space.
  const std::vector<Case> cases = {
      {"com.game&referrer=evil", "character '&' is not a letter, digit, '_' or '.'"},
      {"com.game#top", "character '#' is not a letter, digit, '_' or '.'"},
      {"com.game/../x", "character '/' is not a letter, digit, '_' or '.'"},
      {"com.game x", "character ' ' is not a letter, digit, '_' or '.'"},
      {"game", "it needs at least two segments joined by '.'"},
  };
  for (const Case& c : cases) {
    // Cleared each round so that the whole-list comparison below sees this refusal and no earlier
    // one.
    log().Clear();
    EXPECT_FALSE(engine::AppSettings::Current().SetPackageIdentifier(c.id)) << c.id;
    EXPECT_EQ(log().Lines(engine::LogLevel::Error),
              std::vector<std::string>{"[AppSettings]: package identifier \"" + std::string(c.id) +
                                       "\" refused: " + c.why + "; keeping \"com.corvane.stealth\""});
  }
  // After five refusals the address is still built from the identifier accepted at the top.
  EXPECT_EQ(ShowRateUsOperation::StorePageAddress(),
            engine::AppSettings::Current().storeBaseAddress() + "/store/apps/details?id=com.corvane.stealth");
  EXPECT_TRUE(Operations::Run<ShowRateUsOperation>().IsCompletedSuccessfully());
  // One entry for the whole test: refused identifiers open nothing, and the single run opens one
  // page.
  ASSERT_EQ(opener_->opened().size(), 1u);
  EXPECT_EQ(opener_->opened()[0].find('&'), std::string::npos);
}

TEST_F(AppOperationsTest, AStoreAddressThatIsNotHttpsIsRefusedAndTheOldOneKept) {
  ASSERT_TRUE(engine::AppSettings::Current().SetStoreBaseAddress("https://play.google.com"));
  ASSERT_TRUE(engine::AppSettings::Current().SetPackageIdentifier("com.corvane.stealth"));
  EXPECT_FALSE(engine::AppSettings::Current().SetStoreBaseAddress("http://play.google.com"));
  EXPECT_FALSE(engine::AppSettings::Current().SetStoreBaseAddress("market://details"));
  // Run after both refusals, so the one recorded address shows which base survived them.
  EXPECT_TRUE(Operations::Run<ShowRateUsOperation>().IsCompletedSuccessfully());
  EXPECT_EQ(opener_->opened(),
            std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.corvane.stealth"});
}

}  // namespace
}  // namespace game

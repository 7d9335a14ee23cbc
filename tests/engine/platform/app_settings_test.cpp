#include "engine/platform/app_settings.hpp"

#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using AppSettingsTest = testing::EngineTest;

TEST_F(AppSettingsTest, PackageIdentifiersInReverseDnsFormAreTaken) {
  AppSettings s;
  for (const char* ok : {"com.example.game", "org.a_b.C2", "io.x"}) {
    EXPECT_TRUE(s.SetPackageIdentifier(ok)) << ok;
    EXPECT_EQ(s.packageIdentifier(), ok);
  }
  EXPECT_TRUE(log().Lines(LogLevel::Error).empty());
}

TEST_F(AppSettingsTest, AnythingElseIsRefusedWithAnErrorLineAndTheOldValueStays) {
  AppSettings s;
  ASSERT_TRUE(s.SetPackageIdentifier("com.example.game"));
  struct Row {
    const char* id;
    const char* why;
  };
  // Why each row: the identifier ends up in a store address, so anything that would change that
  // address (query, path, fragment, spaces) must not pass; the rest is the store's own form.
  const Row rows[] = {
      {"", "it is empty"},
      {"game", "it needs at least two segments joined by '.'"},
      {"com..game", "segment 2 is empty"},
      {"com.example.", "segment 3 is empty"},
      {"com.1game", "segment \"1game\" does not start with a letter"},
      {"com.example.game&id=evil", "character '&' is not a letter, digit, '_' or '.'"},
      {"com.example/../x", "character '/' is not a letter, digit, '_' or '.'"},
      {"com.exa mple", "character ' ' is not a letter, digit, '_' or '.'"},
      {"com.ex-ample", "character '-' is not a letter, digit, '_' or '.'"},
  };
  for (const Row& r : rows) {
    log().Clear();
    EXPECT_FALSE(s.SetPackageIdentifier(r.id)) << r.id;
    EXPECT_EQ(s.packageIdentifier(), "com.example.game");
    auto errors = log().Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << r.id;
    EXPECT_EQ(errors[0], std::string("[AppSettings]: package identifier \"") + r.id + "\" refused: " + r.why +
                             "; keeping \"com.example.game\"");
  }
}

TEST_F(AppSettingsTest, TheStoreAddressMustBeHttpsAndTakesNoQuery) {
  AppSettings s;
  EXPECT_EQ(s.storeBaseAddress(), "https://play.google.com");
  EXPECT_TRUE(s.SetStoreBaseAddress("https://store.example.com:8443/"));
  EXPECT_EQ(s.storeBaseAddress(), "https://store.example.com:8443");
  EXPECT_TRUE(s.SetStoreBaseAddress("https://example.com/shop"));
  for (const char* bad : {"http://play.google.com", "play.google.com", "https://", "https://a.com?x=1",
                          "https://user@a.com", "https://a.com:99999", "https://a.com/#x", "ftp://a.com"}) {
    log().Clear();
    EXPECT_FALSE(s.SetStoreBaseAddress(bad)) << bad;
    EXPECT_EQ(s.storeBaseAddress(), "https://example.com/shop");
    EXPECT_EQ(log().Lines(LogLevel::Error).size(), 1u) << bad;
  }
}

// Why each row: the probe is fetched, so only http(s) addresses with a host pass; "off" is the one word
// taken, and a near miss ("Off", "none") is refused rather than read as an address or as off.
TEST_F(AppSettingsTest, TheNetworkProbeIsAnHttpAddressOffOrNothing) {
  AppSettings s;
  EXPECT_EQ(s.networkProbe(), "") << "by default the monitor keeps its own address";
  for (const char* ok : {"off", "http://127.0.0.1:9/", "https://probe.test/check", ""}) {
    EXPECT_TRUE(s.SetNetworkProbe(ok)) << ok;
    EXPECT_EQ(s.networkProbe(), ok);
  }
  ASSERT_TRUE(s.SetNetworkProbe("http://127.0.0.1:9/"));
  for (const char* bad : {"Off", "none", "ftp://127.0.0.1/", "http://", "127.0.0.1:9", "http://a b/"}) {
    log().Clear();
    EXPECT_FALSE(s.SetNetworkProbe(bad)) << bad;
    EXPECT_EQ(s.networkProbe(), "http://127.0.0.1:9/");
    auto errors = log().Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << bad;
    EXPECT_EQ(errors[0].rfind(std::string("[AppSettings]: network probe \"") + bad + "\" refused: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("; keeping \"http://127.0.0.1:9/\""), std::string::npos) << errors[0];
  }
}

}  // namespace
}  // namespace engine

#include "engine/platform/url_opener.hpp"

#include "engine/platform/recording_url_opener.hpp"

#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

using UrlOpenerTest = testing::EngineTest;

TEST_F(UrlOpenerTest, WebAddressesAreOpenedAndEverythingElseIsRefusedWithAnErrorLine) {
  RecordingUrlOpener opener;
  EXPECT_TRUE(opener.Open("https://play.google.com/store/apps/details?id=com.corvane.game"));
  EXPECT_TRUE(opener.Open("http://example.com"));
  // Why each row: other schemes can start programs or read files; a scheme with no host; hidden
  // whitespace or control characters that a shell or launcher could split on.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "market://details?id=x", "https://", "http:///x",
                          "https://a.com/ b", "https://a.com/\n", "", "HTTPS://a.com"}) {
    log().Clear();
    EXPECT_FALSE(opener.Open(bad)) << bad;
    auto errors = log().Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << bad;
    EXPECT_EQ(errors[0].rfind(std::string("[UrlOpener]: refused to open \"") + bad + "\": ", 0), 0u) << errors[0];
  }
  ASSERT_EQ(opener.opened().size(), 2u);
  EXPECT_EQ(opener.opened()[0], "https://play.google.com/store/apps/details?id=com.corvane.game");
}

TEST_F(UrlOpenerTest, TheDefaultServiceOpensNothingOnTheMachine) {
  auto* recording = dynamic_cast<RecordingUrlOpener*>(&UrlOpener::Current());
  ASSERT_NE(recording, nullptr);
  EXPECT_TRUE(UrlOpener::Current().Open("https://example.com/"));
  EXPECT_EQ(recording->opened().back(), "https://example.com/");
}

}  // namespace
}  // namespace engine

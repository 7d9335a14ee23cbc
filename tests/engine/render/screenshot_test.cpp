#include "engine/render/screenshot.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/engine_fixture.hpp"

namespace engine {
namespace {

class ScreenshotTest : public testing::EngineTest {
 protected:
  std::string path = ::testing::TempDir() + "screenshot_test.png";
};

// Each row: a size that is not an image, and the parameter the error must name. The buffer is one whose
// byte count a wrapped size product would match.
TEST_F(ScreenshotTest, SizesBelowOneAreArgumentErrorsNamingTheParameter) {
  struct Case {
    int width, height;
    const char* parameter;
  };
  const std::vector<std::uint8_t> px(16, 255);
  for (const Case& c : {Case{-1, -4, "width"}, Case{-2, -2, "width"}, Case{0, 1, "width"}, Case{1, 0, "height"},
                        Case{4, -1, "height"}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    for (auto call : {+[](const std::string& p, int w, int h, const std::vector<std::uint8_t>& px) {
                        Screenshot::WritePng(p, w, h, px);
                      },
                      +[](const std::string&, int w, int h, const std::vector<std::uint8_t>&) {
                        Screenshot::ReadPixels(0, 0, w, h);
                      }}) {
      try {
        call(path, c.width, c.height, px);
        ADD_FAILURE() << "expected std::invalid_argument";
      } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).rfind(std::string(c.parameter) + ":", 0), 0u) << e.what();
      }
    }
  }
}

TEST_F(ScreenshotTest, ImageTooLargeForTheWriterIsRefusedWithAnErrorOrdinaryOnesAreWritten) {
  EXPECT_FALSE(Screenshot::WritePng(path, 40000, 20000, std::vector<std::uint8_t>(16, 255)));
  ASSERT_EQ(log().Lines(LogLevel::Error).size(), 1u);
  EXPECT_NE(log().Lines(LogLevel::Error)[0].find("40000 x 20000 is too large"), std::string::npos);
  EXPECT_TRUE(Screenshot::WritePng(path, 2, 3, std::vector<std::uint8_t>(2 * 3 * 4, 200)));
  EXPECT_EQ(log().Lines(LogLevel::Error).size(), 1u);
}

// A place that takes no PNG is a failure naming the file and why: a full disk (whose open succeeds and
// whose writes fail) as much as a missing folder. A written PNG is whole.
TEST_F(ScreenshotTest, APlaceThatCannotTakeTheFileIsAFailureNamingIt) {
  const std::vector<std::uint8_t> px(2 * 3 * 4, 200);
  struct Case {
    std::string path, why;
  };
  for (const Case& c :
       {Case{"/dev/full", "No space left on device"},
        Case{::testing::TempDir() + "no-such-folder/shot.png", "No such file or directory"}}) {
    log().Clear();
    EXPECT_FALSE(Screenshot::WritePng(c.path, 2, 3, px)) << c.path;
    EXPECT_EQ(log().Lines(LogLevel::Error),
              std::vector<std::string>{"Screenshot: cannot write " + c.path + ": " + c.why});
  }
  ASSERT_TRUE(Screenshot::WritePng(path, 2, 3, px));
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The IEND chunk closes a complete file.
  EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

}  // namespace
}  // namespace engine

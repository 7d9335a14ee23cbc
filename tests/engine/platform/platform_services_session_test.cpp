// The platform services installed for an engine run end with it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/haptics.hpp"
#include "engine/platform/host_resolver.hpp"
#include "engine/platform/recording_haptics.hpp"

namespace engine {
namespace {

// What a test (or the app) installs for its run is not there for the next one, even when it never put
// the previous service back.
TEST(PlatformServicesSessionTest, InstalledPlatformServicesEndWithTheirRun) {
  Log::SetConsoleEnabled(false);
  struct Resolver final : HostResolver {
    HostLookupResult Lookup(const std::string&) override { return {}; }
  };
  auto haptics = std::make_unique<RecordingHaptics>(true, true);
  auto resolver = std::make_shared<Resolver>();
  const Haptics* installedHaptics = haptics.get();
  {
    Engine engine;
    Haptics::Install(std::move(haptics));
    HostResolver::Install(resolver);
    EXPECT_EQ(&Haptics::Current(), installedHaptics);
    EXPECT_EQ(HostResolver::Current(), resolver);
    EXPECT_EQ(resolver.use_count(), 2);
  }
  EXPECT_EQ(resolver.use_count(), 1) << "the run's resolver outlived it";
  EXPECT_EQ(HostResolver::Current(), nullptr);
  EXPECT_THROW(Haptics::Current(), std::logic_error);

  Engine next;
  EXPECT_FALSE(Haptics::Current().SupportsPatterns()) << "the first run's haptics served the next";
  EXPECT_EQ(HostResolver::Current(), nullptr);
}

}  // namespace
}  // namespace engine

// The platform services installed for an engine run end with it.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/app_settings.hpp"
#include "engine/platform/haptics.hpp"
#include "engine/platform/host_resolver.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/key_presses.hpp"
#include "engine/platform/recording_haptics.hpp"
#include "engine/platform/screen.hpp"
#include "engine/platform/window_events.hpp"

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

// Each piece of the platform's per-run state, filled in one run, is back to its defaults in the next,
// with nothing reset in between; and between the runs it reads as defaults and refuses to be filled.
TEST(PlatformServicesSessionTest, NothingOfOneRunReachesTheNext) {
  Log::SetConsoleEnabled(false);
  struct Row {
    const char* what;
    std::function<void()> fill;    // in the first run
    std::function<bool()> empty;   // at the start of the next run, and between runs
  };
  const std::vector<Row> rows = {
      // a pointer down and an event queued: the next run's first frame would take them
      {"input queue and pointers",
       [] {
         Input::PointerDown(Vec2(3, 4), 0);
         Input::SetMultiTouchEnabled(false);
       },
       [] {
         return Input::pendingCount() == 0 && Input::pointerCount() == 0 && Input::multiTouchEnabled() &&
                Input::lastPosition() == Vec2(0.f);
       }},
      // a recorder's tap left in place would see the next run's pointers
      {"input tap", [] { Input::SetTap([](const PointerEvent&) { return false; }); }, [] { return !Input::HasTap(); }},
      // a window's size and safe area
      {"screen",
       [] {
         Screen::SetSize(1080, 1920);
         Screen::SetSafeArea({0, 80, 1080, 1760});
         Screen::SetDpi(300.f);
       },
       [] {
         return Screen::width() == Screen::kDefaultWidth && Screen::height() == Screen::kDefaultHeight &&
                Screen::dpi() == 96.f && Screen::safeArea() == Rect{0, 0, 540, 960};
       }},
      // a listener of a run that never unsubscribed (its captures are gone)
      {"window event listeners", [] { WindowEvents::Subscribe([](WindowEvent) {}); },
       [] { return WindowEvents::listenerCount() == 0; }},
      {"key press listeners and tap",
       [] {
         KeyPresses::Subscribe([](std::string_view) {});
         KeyPresses::SetTap([](std::string_view) { return false; });
       },
       [] { return KeyPresses::listenerCount() == 0 && !KeyPresses::HasTap(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    {
      Engine first;
      row.fill();
      EXPECT_FALSE(row.empty()) << "the row fills nothing";
    }
    EXPECT_TRUE(row.empty()) << "between runs";
    EXPECT_THROW(row.fill(), std::logic_error) << "filled between runs";
    Engine next;
    EXPECT_TRUE(row.empty()) << "in the next run";
  }
}

// The settings a run makes (a command line, a test) are not the next run's.
TEST(PlatformServicesSessionTest, AppSettingsStartFromTheirDefaultsInEachRun) {
  Log::SetConsoleEnabled(false);
  std::string defaultProbe, defaultIdentifier;
  {
    Engine first;
    defaultProbe = AppSettings::Current().networkProbe();
    defaultIdentifier = AppSettings::Current().packageIdentifier();
    ASSERT_TRUE(AppSettings::Current().SetNetworkProbe(AppSettings::kNetworkProbeOff));
    ASSERT_TRUE(AppSettings::Current().SetPackageIdentifier("com.example.other"));
  }
  EXPECT_THROW(AppSettings::Current(), std::logic_error);
  Engine next;
  EXPECT_EQ(AppSettings::Current().networkProbe(), defaultProbe);
  EXPECT_EQ(AppSettings::Current().packageIdentifier(), defaultIdentifier);
}

// A listener id kept from an earlier run names nobody in a later one.
TEST(PlatformServicesSessionTest, AStaleListenerIdNeverEndsALaterRunsListener) {
  Log::SetConsoleEnabled(false);
  WindowEvents::ListenerId stale = 0;
  KeyPresses::ListenerId staleKey = 0;
  {
    Engine first;
    stale = WindowEvents::Subscribe([](WindowEvent) {});
    staleKey = KeyPresses::Subscribe([](std::string_view) {});
  }
  Engine next;
  int heard = 0, keys = 0;
  WindowEvents::Subscribe([&heard](WindowEvent) { ++heard; });
  KeyPresses::Subscribe([&keys](std::string_view) { ++keys; });
  WindowEvents::Unsubscribe(stale);
  KeyPresses::Unsubscribe(staleKey);
  WindowEvents::Raise(WindowEvent::FocusLost);
  KeyPresses::Raise("F3");
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(keys, 1);
}

}  // namespace
}  // namespace engine

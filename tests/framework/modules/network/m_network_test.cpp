#include "framework/modules/network/m_network.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/platform/app_settings.hpp"
#include "framework/core/managers/managers.hpp"
#include "tests/framework/support/corvane_test.hpp"
#include "tests/support/fake_host_resolver.hpp"
#include "tests/support/loopback_http_server.hpp"

namespace nettest {
namespace {

using corvane::ConnectionAttemptState;
using corvane::InternetStatus;
using corvane::Managers;
using corvane::MNetwork;
using engine::testing::FakeHostResolver;
using engine::testing::LoopbackHttpServer;
using engine::testing::ScopedHostResolver;

const std::string kAlwaysConnected = "[MNetwork]: Connection state always is CONNECTED!!!";

class NetworkTest : public corvane::testing::CorvaneTest {
 protected:
  NetworkTest() {
    // The servers answer between frames, on the main thread like everything else.
    engine().AddHook(engine::FrameStage::Update, -1000, [this] {
      if (server_) server_->Poll();
    });
  }

  LoopbackHttpServer& Serve(LoopbackHttpServer::Mode mode = LoopbackHttpServer::Mode::Answer) {
    server_ = std::make_unique<LoopbackHttpServer>(mode);
    return *server_;
  }
  static std::string RefusedAddress() {
    return "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()) + "/";
  }

  // The manager as a scene holds it, with its fields set before it goes live.
  MNetwork& MakeManager(const std::string& probe, float autoCheckDelay = 10.f, bool alwaysConnected = false) {
    auto object = std::make_unique<engine::SceneObject>("Network");
    auto& m = object->AddComponent<MNetwork>();
    m.SetProbeAddress(probe);
    m.SetAutoCheckDelay(autoCheckDelay);
    m.SetStateAlwaysConnected(alwaysConnected);
    engine().activeScene().Adopt(std::move(object));
    statuses_.clear();
    subscription_ = m.Status().Subscribe([this](const InternetStatus& s) { statuses_.push_back(s); });
    return m;
  }

  // Runs frames until the simulated clock reaches `seconds`.
  void RunUntilTime(double seconds) {
    while (engine::Time::time() < seconds - 1e-9) engine().Step();
  }
  // Runs frames until `m` leaves `from`, at most `maxFrames`.
  int RunWhileStatus(MNetwork& m, InternetStatus from, int maxFrames) {
    int frames = 0;
    while (m.Status().Value() == from && frames < maxFrames) {
      engine().Step();
      ++frames;
    }
    return frames;
  }

  // No test may ask a real name server: names go to this fake.
  std::shared_ptr<FakeHostResolver> resolver_ = std::make_shared<FakeHostResolver>();
  ScopedHostResolver installed_{resolver_};
  std::unique_ptr<LoopbackHttpServer> server_;
  std::vector<InternetStatus> statuses_;
  engine::Disposable subscription_;
};

// Sets the app's network probe for one test and puts the old value back.
class ScopedNetworkProbe {
 public:
  explicit ScopedNetworkProbe(const std::string& probe) : previous_(engine::AppSettings::Current().networkProbe()) {
    EXPECT_TRUE(engine::AppSettings::Current().SetNetworkProbe(probe)) << probe;
  }
  ~ScopedNetworkProbe() { engine::AppSettings::Current().SetNetworkProbe(previous_); }
  ScopedNetworkProbe(const ScopedNetworkProbe&) = delete;
  ScopedNetworkProbe& operator=(const ScopedNetworkProbe&) = delete;

 private:
  std::string previous_;
};

TEST_F(NetworkTest, RegistersAtOnceUnknownAndProbesAnHttpsHomePageByDefault) {
  auto object = std::make_unique<engine::SceneObject>("Network");
  MNetwork& m = object->AddComponent<MNetwork>();
  EXPECT_EQ(m.probeAddress(), MNetwork::DEFAULT_PROBE_ADDRESS);
  EXPECT_EQ(m.probeAddress().rfind("https://", 0), 0u);
  engine().activeScene().Adopt(std::move(object));
  EXPECT_EQ(Managers::Resolve<MNetwork>(), &m);
  EXPECT_EQ(m.Status().Value(), InternetStatus::None);
  EXPECT_EQ(m.requestsStarted(), 0u);
}

TEST_F(NetworkTest, ReachesConnectedAgainstALoopbackServerAndSchedulesNoRecheck) {
  LoopbackHttpServer& server = Serve();
  MNetwork& m = MakeManager(server.Url("/"));
  m.UpdateConnectionStatus.Execute();
  EXPECT_EQ(m.lastAttemptState(), ConnectionAttemptState::Wait) << "the first request starts inside the call";
  const int frames = RunWhileStatus(m, InternetStatus::None, 180);
  EXPECT_LT(frames, 180);
  EXPECT_EQ(m.Status().Value(), InternetStatus::Connected);
  EXPECT_EQ(m.lastAttemptState(), ConnectionAttemptState::Success);
  EXPECT_EQ(m.requestsStarted(), 1u);
  EXPECT_EQ(server.requests(), std::vector<std::string>{"GET / HTTP/1.1"});
  EXPECT_FALSE(m.isChecking());
  EXPECT_FALSE(m.isRecheckPending());
  EXPECT_EQ(statuses_, (std::vector<InternetStatus>{InternetStatus::None, InternetStatus::Connected}));
  EXPECT_TRUE(log().Lines().empty());
}

TEST_F(NetworkTest, ThePeriodicCheckComesEveryTenSecondsAndEqualResultsAreSilent) {
  LoopbackHttpServer& server = Serve();
  MNetwork& m = MakeManager(server.Url("/home"));
  RunUntilTime(9.9);
  EXPECT_EQ(m.requestsStarted(), 0u);
  EXPECT_EQ(m.Status().Value(), InternetStatus::None);
  RunUntilTime(10.5);
  EXPECT_EQ(m.requestsStarted(), 1u);
  EXPECT_EQ(m.Status().Value(), InternetStatus::Connected);
  RunUntilTime(20.5);
  EXPECT_EQ(m.requestsStarted(), 2u) << "the timer keeps checking after a success";
  EXPECT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(statuses_, (std::vector<InternetStatus>{InternetStatus::None, InternetStatus::Connected}));
}

TEST_F(NetworkTest, AFailingRequestIsRetriedEveryFrameUntilTheTimeLimitThenRecheckedAfterTheDelay) {
  MNetwork& m = MakeManager(RefusedAddress(), 4.f);
  const double start = engine::Time::time();
  m.UpdateConnectionStatus.Execute();
  RunWhileStatus(m, InternetStatus::None, 600);
  EXPECT_EQ(m.Status().Value(), InternetStatus::NotReachable);
  // The check gives up after its 3 seconds of game time, not earlier, not much later.
  EXPECT_NEAR(engine::Time::time() - start, 3.0, 2.5 / 60.0);
  const auto attempts = m.requestsStarted();
  EXPECT_GT(attempts, 20u) << "a refused request is retried on the next frames";
  EXPECT_TRUE(m.isRecheckPending());

  RunUntilTime(start + 3.0 + 3.9);
  EXPECT_EQ(m.requestsStarted(), attempts) << "nothing until the re-check delay has passed";
  RunUntilTime(start + 3.0 + 4.2);
  EXPECT_GT(m.requestsStarted(), attempts) << "the re-check started";
  RunUntilTime(start + 9.9);
  EXPECT_EQ(m.Status().Value(), InternetStatus::NotReachable);
  EXPECT_EQ(statuses_, (std::vector<InternetStatus>{InternetStatus::None, InternetStatus::NotReachable}))
      << "the repeated failure is not announced again";
  EXPECT_TRUE(log().Lines().empty()) << "failures are folded into the status, never logged or raised";
}

TEST_F(NetworkTest, ARequestThatNeverAnswersIsAbandonedAtTheTimeLimitWhileFramesRunOn) {
  LoopbackHttpServer& server = Serve(LoopbackHttpServer::Mode::Silent);
  MNetwork& m = MakeManager(server.Url("/"));
  const int startFrame = engine::Time::frameCount();
  m.UpdateConnectionStatus.Execute();
  RunWhileStatus(m, InternetStatus::None, 600);
  EXPECT_EQ(m.Status().Value(), InternetStatus::NotReachable);
  // 3 seconds at 60 frames a second: every frame ran while the one request was pending.
  EXPECT_NEAR(engine::Time::frameCount() - startFrame, 180, 2);
  EXPECT_EQ(m.requestsStarted(), 1u);
  EXPECT_EQ(server.connections(), 1u);
  EXPECT_EQ(m.lastAttemptState(), ConnectionAttemptState::Wait) << "abandoned, not finished";
  EXPECT_TRUE(m.isRecheckPending());
}

TEST_F(NetworkTest, ANewCheckCancelsTheRunningOneAndThePendingRecheck) {
  LoopbackHttpServer& server = Serve(LoopbackHttpServer::Mode::Silent);
  MNetwork& m = MakeManager(server.Url("/"), 1.f);
  m.UpdateConnectionStatus.Execute();
  engine().RunFor(1.0);
  m.UpdateConnectionStatus.Execute();  // restarts: its own 3 seconds from now
  EXPECT_EQ(m.requestsStarted(), 2u);
  engine().RunFor(2.5);
  EXPECT_EQ(m.Status().Value(), InternetStatus::None) << "the first check's time limit no longer counts";
  engine().RunFor(0.6);
  EXPECT_EQ(m.Status().Value(), InternetStatus::NotReachable);
  EXPECT_TRUE(m.isRecheckPending());
  m.UpdateConnectionStatus.Execute();
  EXPECT_FALSE(m.isRecheckPending()) << "a check started by hand replaces the scheduled one";
  EXPECT_TRUE(m.isChecking());
}

TEST_F(NetworkTest, AlwaysConnectedWarnsAtEveryCheckAndMakesNoRequest) {
  LoopbackHttpServer& server = Serve();
  MNetwork& m = MakeManager(server.Url("/"), 10.f, true);
  m.UpdateConnectionStatus.Execute();
  EXPECT_EQ(m.Status().Value(), InternetStatus::Connected);
  RunUntilTime(20.5);  // two timer ticks
  EXPECT_EQ(log().Lines(engine::LogLevel::Warning), std::vector<std::string>(3, kAlwaysConnected));
  EXPECT_EQ(m.requestsStarted(), 0u);
  EXPECT_EQ(server.connections(), 0u);
}

TEST_F(NetworkTest, DisablingStopsTheCheckTheTimerAndTheRecheck) {
  MNetwork& m = MakeManager(RefusedAddress(), 1.f);

  // Disabled in the middle of a check.
  m.UpdateConnectionStatus.Execute();
  engine().RunFor(0.5);
  ASSERT_TRUE(m.isChecking());
  m.SetEnabled(false);
  EXPECT_FALSE(m.isChecking());
  auto attempts = m.requestsStarted();
  engine().RunFor(25.0);  // past two timer periods
  EXPECT_EQ(m.requestsStarted(), attempts) << "neither the check nor the timer went on";
  EXPECT_EQ(m.Status().Value(), InternetStatus::None);
  EXPECT_EQ(Managers::Resolve<MNetwork>(), nullptr);

  m.SetEnabled(true);  // registers again and checks again on its timer
  EXPECT_EQ(Managers::Resolve<MNetwork>(), &m);
  engine().RunFor(10.2);
  EXPECT_GT(m.requestsStarted(), attempts);

  // Disabled while a failed check's re-check is pending (the timer's next tick is far off).
  RunWhileStatus(m, InternetStatus::None, 600);
  ASSERT_EQ(m.Status().Value(), InternetStatus::NotReachable);
  ASSERT_TRUE(m.isRecheckPending());
  ASSERT_FALSE(m.isChecking());
  m.SetEnabled(false);
  EXPECT_FALSE(m.isRecheckPending());
  attempts = m.requestsStarted();
  engine().RunFor(25.0);  // past the re-check delay and two timer periods
  EXPECT_EQ(m.requestsStarted(), attempts) << "the re-check did not fire into the disabled manager";
  EXPECT_FALSE(m.isChecking());
}

// The freeze this guards against: a probe whose name the name server never answers, abandoned at the
// check's time limit, used to hold the frame for the resolver's time-out (curl joined its lookup thread).
// That stall is seconds long (the fake holds a lookup 5 s); the bound is generous against it.
constexpr double kFrameBoundMs = 50.0;

TEST_F(NetworkTest, ASilentNameServerHoldsUpNoFrameThroughChecksRechecksAndDisabling) {
  resolver_->Silence("probe.test");
  MNetwork& m = MakeManager("https://probe.test/", 4.f);
  using Millis = std::chrono::duration<double, std::milli>;
  Millis longest{0};
  auto timed = [&](auto&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    longest = std::max<Millis>(longest, std::chrono::steady_clock::now() - start);
  };
  m.UpdateConnectionStatus.Execute();
  // A check, its re-check 4 s later, the timer's checks: every one abandons a request whose lookup hangs.
  // (Stops early once a frame has stalled, so that a fault fails the test instead of running for minutes.)
  while (engine::Time::time() < 25.0 && longest.count() < kFrameBoundMs) timed([&] { engine().Step(); });
  timed([&] { m.SetEnabled(false); });
  for (int i = 0; i < 10; ++i) timed([&] { engine().Step(); });

  EXPECT_LT(longest.count(), kFrameBoundMs) << "a frame waited on the name server";
  EXPECT_EQ(m.Status().Value(), InternetStatus::NotReachable);
  EXPECT_GE(m.requestsStarted(), 3u);
  EXPECT_EQ(resolver_->WaitUntilHeld(1), 1) << "the lookup still hangs; nothing waited for it";
  EXPECT_EQ(resolver_->asked(), std::vector<std::string>{"probe.test"}) << "every retry joined the hanging lookup";
}

// Why each row: no setting leaves the manager its own address; a setting names another (headless runs
// and tests point it at loopback); "off" makes no request at all and says so once.
TEST_F(NetworkTest, TheAppsProbeSettingChoosesTheAddressOrTurnsTheProbeOff) {
  struct Row {
    const char* setting;
    bool ownServerAsked;
    bool settingServerAsked;
    InternetStatus status;
    std::vector<std::string> info;
  };
  const Row rows[] = {
      {"", true, false, InternetStatus::Connected, {}},
      {"setting", false, true, InternetStatus::Connected, {}},
      {"off", false, false, InternetStatus::None, {"[MNetwork]: The connectivity probe is off: no check is made."}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.setting);
    log().Clear();
    LoopbackHttpServer own, other;
    auto poll = engine().AddHook(engine::FrameStage::Update, -1000, [&] {
      own.Poll();
      other.Poll();
    });
    const std::string setting = std::string(row.setting) == "setting" ? other.Url("/probe") : row.setting;
    ScopedNetworkProbe probe(setting);
    auto object = std::make_unique<engine::SceneObject>("Network");
    MNetwork& m = object->AddComponent<MNetwork>();
    m.SetProbeAddress(own.Url("/own"));
    engine().activeScene().Adopt(std::move(object));
    m.UpdateConnectionStatus.Execute();
    RunWhileStatus(m, InternetStatus::None, 180);
    engine().RunFor(21.0);  // and two timer checks
    EXPECT_EQ(m.Status().Value(), row.status);
    EXPECT_EQ(!own.requests().empty(), row.ownServerAsked);
    EXPECT_EQ(!other.requests().empty(), row.settingServerAsked);
    if (std::string(row.setting) == "off") {
      EXPECT_EQ(m.requestsStarted(), 0u);
    }
    EXPECT_EQ(log().Lines(engine::LogLevel::Info), row.info);
    m.SetEnabled(false);
    engine().RemoveHook(poll);
  }
}

}  // namespace
}  // namespace nettest

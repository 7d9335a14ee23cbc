#include "engine/platform/web_client.hpp"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "tests/support/engine_fixture.hpp"
#include "tests/support/fake_host_resolver.hpp"
#include "tests/support/loopback_http_server.hpp"

namespace engine {
namespace {

class WebClientTest : public testing::EngineTest {
 protected:
  // Steps frames (serving the loopback server between them) until `done` or `maxFrames` pass. The
  // network runs on wall time, so each frame yields the CPU briefly.
  int RunUntil(const std::function<bool()>& done, testing::LoopbackHttpServer* server, int maxFrames = 3000) {
    int frames = 0;
    while (!done() && frames < maxFrames) {
      if (server) server->Poll();
      engine().Step();
      ++frames;
      ::usleep(500);
    }
    return frames;
  }
  // Every test has a resolver of its own, so none can ask a real name server.
  std::shared_ptr<testing::FakeHostResolver> resolver_ = std::make_shared<testing::FakeHostResolver>();
  testing::ScopedHostResolver installed_{resolver_};
  WebClient client_{engine()};
};

TEST_F(WebClientTest, GetFromALoopbackServerDeliversTheBodyOnce) {
  testing::LoopbackHttpServer server;
  server.SetResponse(200, "pong");
  int calls = 0;
  WebResponse got;
  WebRequest req = client_.Get(server.Url("/ping"), [&](const WebResponse& r) {
    ++calls;
    got = r;
  });
  EXPECT_FALSE(req.IsDone());
  RunUntil([&] { return calls > 0; }, &server);
  Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(got.ok) << got.error;
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "pong");
  EXPECT_TRUE(got.error.empty());
  ASSERT_TRUE(req.IsDone());
  EXPECT_EQ(req.response().body, "pong");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], "GET /ping HTTP/1.1");
  EXPECT_EQ(client_.ActiveCount(), 0u);
}

TEST_F(WebClientTest, AnErrorStatusIsAFailureWithTheBodyKept) {
  testing::LoopbackHttpServer server;
  server.SetResponse(404, "no such page");
  WebRequest req = client_.Get(server.Url("/missing"));
  RunUntil([&] { return req.IsDone(); }, &server);
  ASSERT_TRUE(req.IsDone());
  EXPECT_FALSE(req.response().ok);
  EXPECT_EQ(req.response().status, 404);
  EXPECT_EQ(req.response().error, "HTTP 404");
  EXPECT_EQ(req.response().body, "no such page");
}

TEST_F(WebClientTest, ARefusedPortEndsWithCurlsErrorText) {
  const int port = testing::LoopbackHttpServer::RefusedPort();
  std::optional<WebResponse> got;
  WebRequest req = client_.Get("http://127.0.0.1:" + std::to_string(port) + "/",
                               [&](const WebResponse& r) { got = r; });
  RunUntil([&] { return got.has_value(); }, nullptr);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->ok);
  EXPECT_EQ(got->status, 0);
  EXPECT_NE(got->error.find("Failed to connect to 127.0.0.1 port " + std::to_string(port)), std::string::npos)
      << got->error;
}

TEST_F(WebClientTest, ASilentServerTimesOutWhileFramesKeepRunning) {
  testing::LoopbackHttpServer server(testing::LoopbackHttpServer::Mode::Silent);
  std::optional<WebResponse> got;
  int updates = 0;
  engine().AddHook(FrameStage::Update, 0, [&] { ++updates; });
  WebRequest req =
      client_.Get(server.Url("/"), [&](const WebResponse& r) { got = r; }, WebRequestOptions{.timeoutSeconds = 0.2});
  int frames = RunUntil([&] { return got.has_value(); }, &server);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->ok);
  EXPECT_NE(got->error.find("timed out"), std::string::npos) << got->error;
  // The frame loop was never held up by the waiting transfer.
  EXPECT_GT(frames, 20);
  EXPECT_EQ(updates, frames);
}

TEST_F(WebClientTest, DroppingTheRequestAbandonsItAndItsCallback) {
  testing::LoopbackHttpServer server;
  int calls = 0;
  {
    WebRequest req = client_.Get(server.Url("/"), [&](const WebResponse&) { ++calls; });
  }
  RunUntil([] { return false; }, &server, 40);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client_.ActiveCount(), 0u);

  // Cancelled inside another request's callback in the same pump: that callback stays silent too.
  WebRequest second;
  WebRequest first = client_.Get(server.Url("/a"), [&](const WebResponse&) {
    ++calls;
    second.Cancel();
  });
  second = client_.Get(server.Url("/b"), [&](const WebResponse&) { calls += 100; });
  RunUntil([&] { return first.IsDone(); }, &server);
  RunUntil([] { return false; }, &server, 40);
  EXPECT_EQ(calls, 1);
}

// Why each row: only http and https may be fetched, so an address from outside cannot read local
// files or reach other protocols; an empty or malformed address still ends through the callback.
TEST_F(WebClientTest, AddressesOutsideHttpAreRefusedThroughTheCallback) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", "", "http://"}) {
    std::optional<WebResponse> got;
    WebRequest req = client_.Get(url, [&](const WebResponse& r) { got = r; });
    RunUntil([&] { return got.has_value(); }, nullptr);
    ASSERT_TRUE(got.has_value()) << url;
    EXPECT_FALSE(got->ok) << url;
    EXPECT_FALSE(got->error.empty()) << url;
    EXPECT_TRUE(got->body.empty()) << url;
  }
}

TEST_F(WebClientTest, AnOversizedBodyIsCutOffWithAnError) {
  testing::LoopbackHttpServer server;
  server.SetResponse(200, std::string(5000, 'x'));
  WebRequest req = client_.Get(server.Url("/big"), {}, WebRequestOptions{.maxBodyBytes = 1000});
  RunUntil([&] { return req.IsDone(); }, &server);
  ASSERT_TRUE(req.IsDone());
  EXPECT_FALSE(req.response().ok);
  EXPECT_EQ(req.response().error, "response larger than 1000 bytes");
}

// How long a frame may take while the name server says nothing: a stall is the resolver's time-out (about
// 5 s a try; the fake's hold limit), so this bound is generous and still catches it many times over.
constexpr auto kFrameBound = std::chrono::milliseconds(50);

using Millis = std::chrono::duration<double, std::milli>;

template <class Fn>
Millis RealTimeOf(Fn&& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::steady_clock::now() - start;
}

TEST_F(WebClientTest, ANameIsLookedUpOffTheFrameAndFetchedAtTheAddressFound) {
  testing::LoopbackHttpServer server;
  server.SetResponse(200, "pong");
  resolver_->Answer("probe.test", {"127.0.0.1"});
  const std::string port = std::to_string(server.port());
  WebRequest req = client_.Get("http://probe.test:" + port + "/ping");
  RunUntil([&] { return req.IsDone(); }, &server);
  ASSERT_TRUE(req.IsDone());
  EXPECT_TRUE(req.response().ok) << req.response().error;
  EXPECT_EQ(req.response().body, "pong");
  EXPECT_EQ(resolver_->asked(), std::vector<std::string>{"probe.test"});
  ASSERT_EQ(server.heads().size(), 1u);
  // Handed an address, curl still speaks to the name (the Host header, and TLS's checks on https).
  EXPECT_NE(server.heads()[0].find("\r\nHost: probe.test:" + port), std::string::npos) << server.heads()[0];
}

// Why each row: the resolver's own reason reaches the caller; a process without a resolver refuses
// names at once (so no test or tool can query a name server by accident) and still fetches literals.
TEST_F(WebClientTest, ANameThatCannotBeLookedUpEndsWithTheReason) {
  struct Row {
    bool withResolver;
    const char* error;
  };
  const Row rows[] = {
      {true, "Could not resolve host: nowhere.test (Name or service not known)"},
      {false, "Could not resolve host: nowhere.test (name lookups are off (no resolver installed))"},
  };
  for (const Row& row : rows) {
    std::optional<testing::ScopedHostResolver> none;
    if (!row.withResolver) none.emplace(nullptr);
    const int threadsBefore = HostLookups::Running();
    std::optional<WebResponse> got;
    WebRequest req = client_.Get("http://nowhere.test/", [&](const WebResponse& r) { got = r; });
    if (!row.withResolver) {
      EXPECT_EQ(HostLookups::Running(), threadsBefore) << "no thread without a resolver";
    }
    RunUntil([&] { return got.has_value(); }, nullptr);
    ASSERT_TRUE(got.has_value()) << row.error;
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(got->error, row.error);
  }
  EXPECT_EQ(resolver_->asked(), std::vector<std::string>{"nowhere.test"});

  // Numeric addresses and localhost need no lookup: they work without any resolver.
  testing::ScopedHostResolver none(nullptr);
  testing::LoopbackHttpServer server;
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    WebRequest req = client_.Get("http://" + host + ":" + std::to_string(server.port()) + "/");
    RunUntil([&] { return req.IsDone(); }, &server);
    EXPECT_TRUE(req.response().ok) << host << ": " << req.response().error;
  }
}

// The freeze this guards against: curl joined its resolver thread, stuck in getaddrinfo, whenever a
// handle with a pending lookup was removed (a time-out, an abandoned request, the client's end).
TEST_F(WebClientTest, ANameServerThatNeverAnswersHoldsUpNoFrame) {
  resolver_->Silence("silent.test");
  Millis longest{0};
  auto step = [&](testing::LoopbackHttpServer* server) {
    if (server) server->Poll();
    longest = std::max(longest, RealTimeOf([&] { engine().Step(); }));
    ::usleep(500);
  };

  // Timed out while the lookup hangs.
  // Requests start inside frames too (the connectivity monitor's routines): starting one may not wait.
  auto get = [&](WebClient& client, const std::string& url, WebClient::Callback cb = {},
                 WebRequestOptions options = {}) {
    WebRequest r;
    longest = std::max(longest, RealTimeOf([&] { r = client.Get(url, std::move(cb), options); }));
    return r;
  };

  std::optional<WebResponse> got;
  WebRequest timedOut = get(client_, "http://silent.test/", [&](const WebResponse& r) { got = r; },
                            WebRequestOptions{.timeoutSeconds = 0.25});
  for (int i = 0; i < 3000 && !got; ++i) step(nullptr);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->ok);
  EXPECT_EQ(got->error, "Resolving timed out after 250 milliseconds");

  // Abandoned while the lookup hangs.
  int calls = 0;
  {
    WebRequest dropped = get(client_, "http://silent.test/", [&](const WebResponse&) { ++calls; });
    for (int i = 0; i < 20; ++i) step(nullptr);
  }
  for (int i = 0; i < 20; ++i) step(nullptr);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client_.ActiveCount(), 0u);

  // A client that ends while its lookup hangs (a manager disabled, the game quitting).
  auto other = std::make_unique<WebClient>(engine());
  WebRequest orphan = get(*other, "http://silent.test:8080/");
  for (int i = 0; i < 20; ++i) step(nullptr);
  longest = std::max(longest, RealTimeOf([&] { other.reset(); }));
  EXPECT_FALSE(orphan.IsDone());

  // Frames went on meanwhile: a request elsewhere still completes.
  testing::LoopbackHttpServer server;
  WebRequest fine = client_.Get(server.Url("/"));
  for (int i = 0; i < 3000 && !fine.IsDone(); ++i) step(&server);
  EXPECT_TRUE(fine.response().ok) << fine.response().error;

  EXPECT_LT(longest.count(), Millis(kFrameBound).count()) << "a frame waited on the name server";
  EXPECT_EQ(resolver_->WaitUntilHeld(1), 1) << "the lookup is still hanging: nothing waited for it";
  EXPECT_EQ(resolver_->asked(), std::vector<std::string>{"silent.test"})
      << "requests for a name whose lookup still hangs share that lookup";
}

TEST_F(WebClientTest, LookupThreadsAreCappedAndRequestsPastTheCapFailAtOnce) {
  std::vector<WebRequest> requests;
  for (int i = 0; i <= HostLookups::kMaxRunning; ++i) {
    const std::string host = "n" + std::to_string(i) + ".test";
    resolver_->Silence(host);
    requests.push_back(client_.Get("http://" + host + "/"));
  }
  EXPECT_LE(HostLookups::Running(), HostLookups::kMaxRunning);
  Frames(2);
  int refused = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (!requests[i].IsDone()) continue;
    EXPECT_EQ(requests[i].response().error, "Could not resolve host: n" + std::to_string(i) +
                                                ".test (too many name lookups are still waiting for an answer)");
    ++refused;
  }
  EXPECT_GE(refused, 1) << "one lookup more than the cap";
  EXPECT_LT(refused, static_cast<int>(requests.size())) << "the others are still waiting";
}

// Why each row: a redirect to another host needs a lookup of its own, which must take the same path
// (curl would otherwise resolve it on its own thread); the count is capped as curl caps it; only http
// and https are followed.
TEST_F(WebClientTest, RedirectsAreFollowedThroughTheResolver) {
  testing::LoopbackHttpServer first, second;
  auto serve = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      first.Poll();
      second.Poll();
      engine().Step();
      ::usleep(500);
    }
  };
  resolver_->Answer("first.test", {"127.0.0.1"});
  resolver_->Answer("second.test", {"127.0.0.1"});
  second.SetResponse(200, "arrived");
  first.SetRedirect(302, "http://second.test:" + std::to_string(second.port()) + "/end");
  WebRequest req = client_.Get("http://first.test:" + std::to_string(first.port()) + "/start");
  for (int i = 0; i < 3000 && !req.IsDone(); ++i) serve(1);
  ASSERT_TRUE(req.IsDone());
  EXPECT_TRUE(req.response().ok) << req.response().error;
  EXPECT_EQ(req.response().status, 200);
  EXPECT_EQ(req.response().body, "arrived");
  EXPECT_EQ(first.requests(), std::vector<std::string>{"GET /start HTTP/1.1"});
  EXPECT_EQ(second.requests(), std::vector<std::string>{"GET /end HTTP/1.1"});
  EXPECT_EQ(resolver_->asked(), (std::vector<std::string>{"first.test", "second.test"}));

  struct Row {
    const char* location;  // empty: back to the same server, forever
    std::size_t requests;
    std::string error;
  };
  const Row rows[] = {
      {"", 1 + WebClient::kMaxRedirects, "Maximum (5) redirects followed"},
      {"file:///etc/passwd", 1, "protocol \"file\" is not fetched (only http and https are)"},
  };
  for (const Row& row : rows) {
    testing::LoopbackHttpServer looping;
    looping.SetRedirect(301, *row.location ? std::string(row.location) : looping.Url("/again"));
    WebRequest r = client_.Get(looping.Url("/"));
    for (int i = 0; i < 3000 && !r.IsDone(); ++i) {
      looping.Poll();
      engine().Step();
      ::usleep(500);
    }
    ASSERT_TRUE(r.IsDone()) << row.location;
    EXPECT_FALSE(r.response().ok) << row.location;
    EXPECT_EQ(r.response().error, row.error);
    EXPECT_EQ(looping.requests().size(), row.requests) << row.location;
  }
}

}  // namespace
}  // namespace engine

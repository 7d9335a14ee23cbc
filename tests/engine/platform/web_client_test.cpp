#include "engine/platform/web_client.hpp"

#include <unistd.h>

#include <optional>

#include "tests/support/loopback_http_server.hpp"
#include "tests/support/engine_fixture.hpp"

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

}  // namespace
}  // namespace engine

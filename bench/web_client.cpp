// The frame's cost with web requests in flight: an idle client (floor), a request whose name lookup
// hangs (a silent name server, through the test fake: nothing leaves the machine), a request connected
// to a loopback server that never answers, and abandoning a request while its lookup hangs, the path
// that used to stall the frame for the resolver's time-out (seconds) when curl joined its lookup thread.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/platform/web_client.hpp"
#include "tests/support/fake_host_resolver.hpp"
#include "tests/support/loopback_http_server.hpp"

namespace {

using engine::testing::FakeHostResolver;
using engine::testing::LoopbackHttpServer;
using engine::testing::ScopedHostResolver;

// Long enough that no request ends inside a run.
constexpr engine::WebRequestOptions kPatient{.timeoutSeconds = 3600.0};

void FrameWithNoRequest(benchmark::State& state) {
  engine::Engine e;
  engine::WebClient client(e);
  for (auto _ : state) e.Step();
}
BENCHMARK(FrameWithNoRequest);

// An engine and a client whose resolver never answers for "silent.test".
struct SilentNameServer {
  std::shared_ptr<FakeHostResolver> resolver = [] {
    auto r = std::make_shared<FakeHostResolver>();
    r->Silence("silent.test");
    return r;
  }();
  ScopedHostResolver installed{resolver};
  engine::Engine e;
  engine::WebClient client{e};
};

void FrameWithALookupThatNeverAnswers(benchmark::State& state) {
  SilentNameServer rig;
  engine::WebRequest request = rig.client.Get("http://silent.test/", {}, kPatient);
  for (auto _ : state) rig.e.Step();
  if (request.IsDone()) state.SkipWithError("the request ended during the run");
}
BENCHMARK(FrameWithALookupThatNeverAnswers);

void FrameWithATransferToASilentServer(benchmark::State& state) {
  LoopbackHttpServer server(LoopbackHttpServer::Mode::Silent);
  engine::Engine e;
  engine::WebClient client(e);
  engine::WebRequest request = client.Get(server.Url("/"), {}, kPatient);
  for (int i = 0; i < 20; ++i) {
    server.Poll();
    e.Step();
  }
  for (auto _ : state) e.Step();
  if (request.IsDone() || server.connections() != 1) state.SkipWithError("the request did not stay connected");
}
BENCHMARK(FrameWithATransferToASilentServer);

// Each iteration: start a request, the frame that starts its lookup, drop it, the frame that lets it go.
void AbandonARequestWhoseLookupHangs(benchmark::State& state) {
  SilentNameServer rig;
  // Every request joins this one hanging lookup, as the probe's retries do.
  engine::WebRequest first = rig.client.Get("http://silent.test/", {}, kPatient);
  rig.e.Step();
  for (auto _ : state) {
    engine::WebRequest request = rig.client.Get("http://silent.test/", {}, kPatient);
    rig.e.Step();
    request.Cancel();
    rig.e.Step();
  }
  if (rig.resolver->WaitUntilHeld(1) != 1 || rig.resolver->asked().size() != 1)
    state.SkipWithError("the requests did not share the one hanging lookup");
}
BENCHMARK(AbandonARequestWhoseLookupHangs);

}  // namespace

// CommandStream dispatch against the floor (a plain loop over std::function) and a peer
// (Boost.Signals2), with 1, 4 and 16 subscribers; and with one subscriber that unsubscribes and
// subscribes itself again inside every dispatch (the re-entrant path).

#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>
#include <functional>
#include <vector>

#include "engine/reactive/command_stream.hpp"

namespace {

using engine::CommandStream;
using engine::Disposable;

void PlainLoop(benchmark::State& state) {
  std::vector<std::function<void(int)>> subscribers;
  int sink = 0;
  for (int i = 0; i < state.range(0); ++i) subscribers.push_back([&sink](int v) { sink += v; });
  int v = 0;
  for (auto _ : state) {
    for (auto& fn : subscribers) fn(++v);
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(PlainLoop)->Arg(1)->Arg(4)->Arg(16);

void Stream(benchmark::State& state) {
  CommandStream<int> stream;
  std::vector<Disposable> subs;
  int sink = 0;
  for (int i = 0; i < state.range(0); ++i) subs.push_back(stream.Subscribe([&sink](int v) { sink += v; }));
  int v = 0;
  for (auto _ : state) stream.Execute(++v);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(Stream)->Arg(1)->Arg(4)->Arg(16);

void Signals2(benchmark::State& state) {
  boost::signals2::signal<void(int)> signal;
  int sink = 0;
  for (int i = 0; i < state.range(0); ++i) signal.connect([&sink](int v) { sink += v; });
  int v = 0;
  for (auto _ : state) signal(++v);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(Signals2)->Arg(1)->Arg(4)->Arg(16);

void StreamResubscribe(benchmark::State& state) {
  CommandStream<int> stream;
  std::vector<Disposable> subs;
  int sink = 0;
  for (int i = 1; i < state.range(0); ++i) subs.push_back(stream.Subscribe([&sink](int v) { sink += v; }));
  Disposable self;
  // The stream's own handler type, so that subscribing copies the callable once, not a wrapper of it.
  CommandStream<int>::Handler handler = [&](int v) {
    sink += v;
    self.Dispose();
    self = stream.Subscribe(handler);
  };
  self = stream.Subscribe(handler);
  int v = 0;
  for (auto _ : state) stream.Execute(++v);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(StreamResubscribe)->Arg(1)->Arg(4)->Arg(16);

void Signals2Resubscribe(benchmark::State& state) {
  boost::signals2::signal<void(int)> signal;
  int sink = 0;
  for (int i = 1; i < state.range(0); ++i) signal.connect([&sink](int v) { sink += v; });
  boost::signals2::connection self;
  std::function<void(int)> handler = [&](int v) {
    sink += v;
    self.disconnect();
    self = signal.connect(handler);
  };
  self = signal.connect(handler);
  int v = 0;
  for (auto _ : state) signal(++v);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(Signals2Resubscribe)->Arg(1)->Arg(4)->Arg(16);

}  // namespace

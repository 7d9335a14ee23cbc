// Task await/resume against plain callbacks: awaiting a task that is already complete (floor: a
// std::function call), creating and awaiting a fresh eager task that completes at once, and a task
// completed later from outside through a completion source (floor: storing a callback and calling it).

#include <benchmark/benchmark.h>

#include <functional>

#include "engine/async/task.hpp"
#include "engine/async/task_completion_source.hpp"

namespace {

using engine::Task;
using engine::TaskCompletionSource;

Task<int> Immediate(int v) { co_return v; }

void StdFunctionCall(benchmark::State& state) {
  int value = 1;
  std::function<int()> fn = [&value] { return value; };
  benchmark::DoNotOptimize(fn);
  for (auto _ : state) {
    int v = fn();
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(StdFunctionCall);

// The same call from inside a coroutine, where an await happens: its loop state lives in the frame.
void StdFunctionCallInCoroutine(benchmark::State& state) {
  int value = 1;
  std::function<int()> fn = [&value] { return value; };
  benchmark::DoNotOptimize(fn);
  auto driver = [&]() -> Task<> {
    for (auto _ : state) {
      int v = fn();
      benchmark::DoNotOptimize(v);
    }
    co_return;
  };
  Task<> run = driver();
}
BENCHMARK(StdFunctionCallInCoroutine);

void AwaitCompletedTask(benchmark::State& state) {
  Task<int> done = Immediate(1);
  auto driver = [&]() -> Task<> {
    for (auto _ : state) {
      int v = co_await done;
      benchmark::DoNotOptimize(v);
    }
  };
  Task<> run = driver();
}
BENCHMARK(AwaitCompletedTask);

void FreshEagerTask(benchmark::State& state) {
  auto driver = [&]() -> Task<> {
    int i = 0;
    for (auto _ : state) {
      int v = co_await Immediate(++i);
      benchmark::DoNotOptimize(v);
    }
  };
  Task<> run = driver();
}
BENCHMARK(FreshEagerTask);

void PlainCallbackLater(benchmark::State& state) {
  int sink = 0;
  int i = 0;
  for (auto _ : state) {
    std::function<void(int)> callback = [&sink](int v) { sink += v; };
    benchmark::DoNotOptimize(callback);
    callback(++i);
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(PlainCallbackLater);

Task<> Waiter(Task<int> task, int& sink) { sink += co_await task; }

void TaskCompletedLater(benchmark::State& state) {
  int sink = 0;
  int i = 0;
  for (auto _ : state) {
    TaskCompletionSource<int> source;
    Task<> waiting = Waiter(source.GetTask(), sink);
    source.SetResult(++i);
  }
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(TaskCompletedLater);

}  // namespace

#pragma once
// Frame time as game code reads it. The engine's loop writes it once per frame (see Engine::Step).

#include <memory>

namespace engine {

// Source of real time in seconds. A window uses the steady clock; headless runs and tests use a
// simulated clock that the engine advances by a fixed step each frame, so real-time waits are exact.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  SteadyClock();
  double Now() const override;

 private:
  double origin_;
};

class SimulatedClock final : public Clock {
 public:
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

namespace detail {
struct TimeState {
  float deltaTime = 0.f;
  float unscaledDeltaTime = 0.f;
  double time = 0.0;
  double unscaledTime = 0.0;
  double realtime = 0.0;
  double fixedTime = 0.0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1.f;
  float maximumDeltaTime = 1.f / 3.f;
  int frameCount = 0;
  bool inFixedStep = false;
};
}  // namespace detail

class Time {
 public:
  // Scaled, capped by maximumDeltaTime; inside a physics step, fixedDeltaTime.
  static float deltaTime() { return s_.deltaTime; }
  static float unscaledDeltaTime() { return s_.unscaledDeltaTime; }
  // Scaled game time since start-up, and its unscaled twin.
  static double time() { return s_.time; }
  static double unscaledTime() { return s_.unscaledTime; }
  static double realtimeSinceStartup() { return s_.realtime; }
  static float fixedDeltaTime() { return s_.fixedDeltaTime; }
  // Game time of the latest physics step.
  static double fixedTime() { return s_.fixedTime; }
  static float timeScale() { return s_.timeScale; }
  static void setTimeScale(float scale) { s_.timeScale = scale < 0.f ? 0.f : scale; }
  static float maximumDeltaTime() { return s_.maximumDeltaTime; }
  static int frameCount() { return s_.frameCount; }
  static bool inFixedTimeStep() { return s_.inFixedStep; }

 private:
  friend class Engine;
  static inline detail::TimeState s_{};
};

}  // namespace engine

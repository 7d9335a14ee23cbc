/*
 * Reads the monotonic steady clock and reports seconds since construction, so changes to system
 * time cannot shift it.
 */
#include "engine/core/time.hpp"

#include <chrono>

namespace engine {
namespace {
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SteadyClock::SteadyClock() : origin_(SteadySeconds()) {}
double SteadyClock::Now() const { return SteadySeconds() - origin_; }

}  // namespace engine

// The game's executable. For now: the engine loop, headless, for a few simulated seconds.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

int main(int argc, char** argv) {
  double seconds = 3.0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::printf("usage: corvane-game [--seconds S]\n");
      return 0;
    }
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::stod(argv[++i]);
  }
  engine::Engine engine;
  engine::Log::Info("No game yet: running the engine loop headless for " + std::to_string(seconds) +
                    " simulated seconds.");
  engine.RunFor(seconds);
  engine::Log::Info("Ran " + std::to_string(engine::Time::frameCount()) + " frames.");
  return 0;
}

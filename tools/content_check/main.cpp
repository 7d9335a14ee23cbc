// corvane-content check [DIR]: loads every content file of DIR (the source tree's content/ by default),
// then checks that the game can start from it and that the hero template, the levels and the scenes'
// camera hold what play needs, and prints each error, one line each; exits non-zero if there is any.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/content/content_checker.hpp"
#include "engine/content/content_root.hpp"
#include "engine/core/log.hpp"
#include "game/app_core/start_content_check.hpp"
#include "game/level/game_content_check.hpp"

namespace {
int Usage(std::FILE* to, int code) {
  std::fprintf(to,
               "usage: corvane-content check [DIR]\n"
               "  Loads every *.json content file below DIR (default: %s), checks that the game can start\n"
               "  from it (its scenes, the configuration its managers need, a level list) and prints each\n"
               "  error.\n"
               "  Exit status: 0 when every file loads and the game can start, 1 when any error was found,\n"
               "  2 on bad usage.\n",
               engine::ContentRoot::DefaultDir().string().c_str());
  return code;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) return Usage(stdout, 0);
  if (argc < 2 || std::strcmp(argv[1], "check") != 0 || argc > 3) return Usage(stderr, 2);
  // Errors are printed from the result, not through the log.
  engine::Log::SetConsoleEnabled(false);
  std::filesystem::path dir = argc == 3 ? std::filesystem::path(argv[2]) : engine::ContentRoot::DefaultDir();
  engine::ContentCheckOptions options;
  options.startCheck = game::CheckStartContent;
  auto result = engine::CheckContentTree(dir, options);
  // What the game needs beyond loading: the hero template, the levels and the camera (see LevelCheck).
  if (result.errors.empty()) game::CheckGameContent(dir, result.errors);
  for (const auto& e : result.errors.errors()) std::printf("%s\n", e.Line().c_str());
  std::printf("%s: %d file%s checked, %zu error%s\n", dir.string().c_str(), result.files, result.files == 1 ? "" : "s",
              result.errors.size(), result.errors.size() == 1 ? "" : "s");
  return result.errors.empty() ? 0 : 1;
}

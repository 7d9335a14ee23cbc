// corvane-content check [DIR]: loads every content file of DIR (the source tree's content/ by default)
// and prints each error, one line each; exits non-zero if there is any. Built with the game, it then
// checks the hero template, the levels and the scenes' camera as the game does before play.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/content/content_checker.hpp"
#include "engine/content/content_root.hpp"
#include "engine/core/log.hpp"
#ifdef CORVANE_CONTENT_CHECK_GAME
#include "game/level/game_content_check.hpp"
#endif

namespace {
int Usage(std::FILE* to, int code) {
  std::fprintf(to,
               "usage: corvane-content check [DIR]\n"
               "  Loads every *.json content file below DIR (default: %s) and prints each error.\n"
               "  Exit status: 0 when every file loads, 1 when any error was found, 2 on bad usage.\n",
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
  auto result = engine::CheckContentTree(dir);
#ifdef CORVANE_CONTENT_CHECK_GAME
  // What the game needs beyond loading: the hero template, the levels and the camera (see LevelCheck).
  if (result.errors.empty()) game::CheckGameContent(dir, result.errors);
#endif
  for (const auto& e : result.errors.errors()) std::printf("%s\n", e.Line().c_str());
  std::printf("%s: %d file%s checked, %zu error%s\n", dir.string().c_str(), result.files, result.files == 1 ? "" : "s",
              result.errors.size(), result.errors.size() == 1 ? "" : "s");
  return result.errors.empty() ? 0 : 1;
}

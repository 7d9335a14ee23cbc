#pragma once
// The game's part of `corvane-content check`: every level a level list (LevelsConfig) plays is
// instantiated in a scratch engine and checked as MWorld checks it before play, every hero template (its
// root carries CPlayer) on its own, and every scene's camera manager (see LevelCheck). One error per
// problem, naming the file and the object.

#include <filesystem>

#include "engine/content/content_error.hpp"

namespace game {

// Returns the number of templates and scenes checked.
int CheckGameContent(const std::filesystem::path& dir, engine::ContentDiagnostics& errors);

}  // namespace game

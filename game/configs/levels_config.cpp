/*
 * Checks that the level list can be played from, and offers the clamp that pulls a stray interval
 * back into it. Problems() gathers the findings without side effects, and OnLoaded() turns them
 * into error lines, so loading goes on even with a broken list.
 */
#include "game/configs/levels_config.hpp"

#include <algorithm>
#include <string>

#include "engine/core/log.hpp"
#include "game/level/level_data.hpp"

namespace game {

namespace {
// Reads the template's component list without instantiating it. Types are compared by address, so
// a component of a type derived from LevelData would not count.
bool RootCarriesLevelData(const engine::Template& level) {
  const auto& components = level.root().components;
  return std::any_of(components.begin(), components.end(),
                     [](const engine::PrototypeComponent& c) { return c.type == &LevelData::StaticType(); });
}
}  // namespace

bool LevelsConfig::IntervalFitsLevels() const {
  // Signed and wide, so the comparison with the int ends is exact. An empty list gives n = 0,
  // which no interval satisfies.
  const auto n = static_cast<long long>(Levels.size());
  return 0 <= Interval.x && Interval.x <= Interval.y && Interval.y < n;
}

void LevelsConfig::ClampInterval() {
  // With no levels this yields 0, which keeps the clamp bounds in order and sets both ends to 0.
  // The ends are clamped separately and not sorted: with four levels (7, 2) becomes (3, 2), which
  // IntervalFitsLevels() still rejects.
  const int last = std::max(0, static_cast<int>(Levels.size()) - 1);
  Interval.x = std::clamp(Interval.x, 0, last);
  Interval.y = std::clamp(Interval.y, 0, last);
}

void LevelsConfig::VisitFields(engine::FieldVisitor& v) {
  Asset::VisitFields(v);
  v.Field("WhenAllLevelsCompletedChoose", WhenAllLevelsCompletedChoose);
  v.Field("Interval", Interval);
  v.Field("LevelSpawnPosition", LevelSpawnPosition);
  v.Field("Levels", Levels);
}

std::vector<LevelsConfig::Problem> LevelsConfig::Problems() const {
  std::vector<Problem> problems;
  if (Levels.empty()) {
    problems.push_back({"/Levels", "the level list is empty; at least one level template is needed"});
    // Without levels the interval check would only repeat the same fault.
    return problems;
  }
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    const std::string pointer = "/Levels/" + std::to_string(i);
    if (!Levels[i]) {
      problems.push_back({pointer, "level " + std::to_string(i) + " names no template"});
    } else if (!RootCarriesLevelData(*Levels[i])) {
      problems.push_back({pointer, "level " + std::to_string(i) + " (" + Levels[i]->contentPath() +
                                       ") has no LevelData at its root"});
    }
  }
  if (UsesInterval() && !IntervalFitsLevels()) {
    problems.push_back({"/Interval", "Interval (" + std::to_string(Interval.x) + ", " + std::to_string(Interval.y) +
                                         ") must satisfy 0 <= x <= y < " + std::to_string(Levels.size()) + " for " +
                                         std::string(engine::EnumName(WhenAllLevelsCompletedChoose))});
  }
  return problems;
}

void LevelsConfig::OnLoaded() {
  const std::string where = contentPath().empty() ? std::string("LevelsConfig") : contentPath();
  for (const Problem& p : Problems()) engine::Log::Error(where + ": " + p.message);
}

}  // namespace game

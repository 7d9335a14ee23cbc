#pragma once
// LevelsConfig: the ordered level list, where levels are built, and what to play once every level of
// the list has been won.

#include <string>
#include <vector>

#include "engine/content/template.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/enum_traits.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "framework/utilities/int2.hpp"

namespace game {

// After the last level: a random level of the whole list, the list again in order, a random level of
// the interval, or the interval again in order.
ENGINE_ENUM(OnAllCompletedChoose, RandomFromAll, LoopAll, RandomFromInterval, LoopInterval)

class LevelsConfig final : public engine::Asset {
  ENGINE_OBJECT(LevelsConfig, engine::Asset)

 public:
  OnAllCompletedChoose WhenAllLevelsCompletedChoose = OnAllCompletedChoose::RandomFromAll;
  // First and last index of the interval, both inclusive (the two interval modes only).
  corvane::Int2 Interval;
  engine::Vec3 LevelSpawnPosition{0.f};
  // Level templates (their roots carry LevelData); index 0 is the first level.
  std::vector<engine::AssetRef<engine::Template>> Levels;

  bool UsesInterval() const {
    return WhenAllLevelsCompletedChoose == OnAllCompletedChoose::RandomFromInterval ||
           WhenAllLevelsCompletedChoose == OnAllCompletedChoose::LoopInterval;
  }
  // 0 <= x <= y < number of levels.
  bool IntervalFitsLevels() const;

  // Editing aid: clamps both ends of the interval into the list's index range.
  void ClampInterval();

  // What makes the list one the game cannot pick from: empty, holding no template or one without
  // LevelData at its root, or (interval modes) an interval that leaves the list. `pointer` is the
  // field's JSON pointer ("/Levels/1").
  struct Problem {
    std::string pointer;
    std::string message;
  };
  std::vector<Problem> Problems() const;

  void VisitFields(engine::FieldVisitor& v) override;
  // Logs each of Problems(), naming the file.
  void OnLoaded() override;
};

}  // namespace game

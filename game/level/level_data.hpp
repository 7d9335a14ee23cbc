#pragma once
// LevelData marks the root of a level template; an instantiated level is handled through it.

#include "framework/utilities/mb_with_log.hpp"

namespace game {

class LevelData final : public corvane::MBWithLog {
  ENGINE_OBJECT(LevelData, corvane::MBWithLog)
};

}  // namespace game

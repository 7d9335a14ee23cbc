#pragma once
// Back from a finished round to the main window: when the level is built behind the menu and none is
// waiting yet, the screen fades, the next level is built, and the main window opens as the fade lifts.
// A level that cannot be built is reported; the fade lifts and the window opens all the same.

#include "framework/core/operations/operation_base.hpp"

namespace game {

class OpenMainMenuOperation final : public corvane::OperationBase<> {
  ENGINE_OBJECT(OpenMainMenuOperation, corvane::OperationBase<>)

 public:
  static constexpr float FADE_DURATION = 0.5f;

  engine::Task<> Run() override;
};

}  // namespace game

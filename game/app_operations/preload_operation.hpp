#pragma once
// The first step of the start sequence: the place for preloading work. The game has none, so it
// completes at once.

#include "framework/core/operations/operation_base.hpp"

namespace game {

class PreloadOperation final : public corvane::OperationBase<> {
  ENGINE_OBJECT(PreloadOperation, corvane::OperationBase<>)

 public:
  engine::Task<> Run() override;
};

}  // namespace game

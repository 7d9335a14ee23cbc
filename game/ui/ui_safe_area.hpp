#pragma once
// Fits its rect to the screen's safe area (the part clear of notches and rounded corners), once, when
// its object is created.

#include "engine/core/rect.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/utilities/mb_with_log.hpp"

namespace game {

class UISafeArea final : public corvane::MBWithLog {
  ENGINE_OBJECT(UISafeArea, corvane::MBWithLog)

 public:
  void OnCreate() override;

 private:
  engine::Ref<engine::RectTransform> _panel;
  engine::Rect _safeAreaRect;
};

}  // namespace game

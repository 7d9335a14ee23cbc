#pragma once
// The gesture manager: reads the pointer events of one full-screen UI image and republishes them as
// gestures (taps, halves, swipes, holds, pressed flag, pointer movement, a static and a dynamic joystick,
// plain drag events). Every gesture is always computed; consumers subscribe to what they need.
//
// Within one pointer event the gestures hear it in a fixed order, listed once in BindImageEvents (swipe,
// hold, tap, static joystick, pointer movement, dynamic joystick, plain drag events), so their outputs
// fire in that order: a press fires OnHoldStarted before OnTap, a drag moves the joysticks before OnDrag.
//
// Positions are screen pixels as the UI event system delivers them. Joystick distances are authored for
// a 1920 x 1080 screen and rescaled once, in place, when the joysticks are first bound, by the ratio of
// screen areas; later enables keep them.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/fields.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/reactive/command_stream.hpp"
#include "engine/reactive/observable_value.hpp"
#include "engine/reactive/subscription_bag.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "framework/core/managers/manager.hpp"
#include "framework/modules/input/swipe_direction.hpp"

namespace corvane {

class MInput final : public Manager<MInput> {
  ENGINE_OBJECT(MInput, corvane::Manager<MInput>)

 public:
  // Area of the reference screen the distance settings are authored for.
  static constexpr float REFERENCE_SCREEN_AREA = 1920.f * 1080.f;
  static constexpr double POINTER_MOVEMENT_BUFFER_MS = 10.0;

  engine::CommandStream<> OnTap;
  engine::CommandStream<> OnLeftTap;
  engine::CommandStream<> OnRightTap;
  engine::CommandStream<engine::Vec2> OnTapWithPosition;
  engine::CommandStream<> OnSwipeUp;
  engine::CommandStream<> OnSwipeDown;
  engine::CommandStream<> OnSwipeLeft;
  engine::CommandStream<> OnSwipeRight;
  engine::CommandStream<> OnHoldStarted;
  engine::CommandStream<float> OnHoldReleased;
  engine::ObservableValue<bool> IsPressed{false};
  engine::ObservableValue<engine::Vec2> CurrentPointerMovement{engine::Vec2(0.f)};
  engine::ObservableValue<bool> StaticJoystickInputActive{false};
  engine::ObservableValue<engine::Vec2> StaticJoystickInputStartPoint{engine::Vec2(0.f)};
  engine::ObservableValue<engine::Vec2> CurrentStaticJoystickInput{engine::Vec2(0.f)};
  engine::ObservableValue<bool> DynamicJoystickInputActive{false};
  engine::ObservableValue<engine::Vec2> DynamicJoystickInputStartPoint{engine::Vec2(0.f)};
  engine::ObservableValue<engine::Vec2> CurrentDynamicJoystickInput{engine::Vec2(0.f)};
  engine::CommandStream<engine::Vec2> OnDragBegin;
  engine::CommandStream<engine::Vec2> OnDrag;
  engine::CommandStream<engine::Vec2> OnDragEnd;

  bool StaticJoystickUsePresetAnchorPosition() const { return _usePresetAnchorPosition; }

  // Settings; set before the manager is enabled (content or code).
  engine::Ref<engine::Image> _inputImage;
  float _dJoystickMinInputDistanceFromAnchor = 10.f;
  float _dJoystickMaxInputDistanceFromAnchor = 150.f;
  float _anchorPointMaxDistance = 180.f;
  bool _useSmoothAnchorMovement = true;
  float _anchorPointVelocity = 7.f;
  float _sJoystickMinInputDistanceFromAnchor = 10.f;
  float _sJoystickMaxInputDistanceFromAnchor = 150.f;
  bool _usePresetAnchorPosition = false;
  engine::Ref<engine::RectTransform> _presetAnchor;
  float _horizontalSwipeSensitivity = 0.7f;
  float _verticalSwipeSensitivity = 0.7f;
  float _secondHorizontalSwipeSensitivity = 0.55f;
  float _secondVerticalSwipeSensitivity = 0.55f;
  float _swipeResetDistance = 100.f;
  float _pointerPositionTimeAgoTime = 0.5f;

  void VisitFields(engine::FieldVisitor& v) override;

  // The joystick vector for anchor a and pointer p: zero inside the dead zone, else the direction scaled
  // by how far the pointer is between the minimum and the maximum distance (0..1).
  static engine::Vec2 JoystickVector(const engine::Vec2& anchor, const engine::Vec2& pointer, float minDistance,
                                     float maxDistance);

 protected:
  engine::Task<> ManagerInitialization() override;
  void OnManagerDisable() override;

 private:
  // One pointer event of the input image, as the gestures read it.
  struct PointerSample {
    engine::Vec2 position{0.f};
    engine::Vec2 delta{0.f};
  };
  // One gesture's part in one kind of event.
  using Step = void (MInput::*)(const PointerSample&);

  // Listens to the input image and hands each event to the gestures' steps, in the order listed there.
  void BindImageEvents();
  // Runs the steps in order. A step whose consumer switched the manager off ends the event there: the
  // gestures after it hear nothing, as if they had been unsubscribed.
  void Dispatch(std::span<const Step> steps, const PointerSample& e);

  void BindSwipeInput();
  // The joystick distances by the screen factor; the first call only.
  void RescaleDistances();
  void BindJoystickInput();
  void BindDragDirectionalInput();
  void ResetHorizontalSwipe();
  void ResetVerticalSwipe();
  void StartAbsenceCheck(engine::SubscriptionBag& bag, bool horizontal);
  static float RescaleFactor();

  // The steps, gesture by gesture.
  void SwipePress(const PointerSample& e);
  void SwipeRelease(const PointerSample& e);
  void SwipeDirectionDrag(const PointerSample& e);
  void SwipeLookBackDrag(const PointerSample& e);
  void SwipeRecognitionDrag(const PointerSample& e);
  void HoldPress(const PointerSample& e);
  void HoldRelease(const PointerSample& e);
  void TapPress(const PointerSample& e);
  void StaticJoystickPress(const PointerSample& e);
  void StaticJoystickRelease(const PointerSample& e);
  void StaticJoystickBeginDrag(const PointerSample& e);
  void StaticJoystickDrag(const PointerSample& e);
  void StaticJoystickEndDrag(const PointerSample& e);
  void PointerMovementPress(const PointerSample& e);
  void PointerMovementDrag(const PointerSample& e);
  void PointerMovementRelease(const PointerSample& e);
  void DynamicJoystickPress(const PointerSample& e);
  void DynamicJoystickBeginDrag(const PointerSample& e);
  void DynamicJoystickDrag(const PointerSample& e);
  void DynamicJoystickEndDrag(const PointerSample& e);
  void DragEventsBegin(const PointerSample& e);
  void DragEventsDrag(const PointerSample& e);
  void DragEventsEnd(const PointerSample& e);

  // Changes whenever the bindings end (the manager is disabled): Dispatch checks it after each step.
  std::uint64_t binding_ = 0;
  // Each drag position again, delivered the look-back time later into _pointerPositionTimeAgo: as a
  // timer started with it would (same frame, same order), but one frame walk for all of them instead
  // of a timer each. Oldest first from lookBackHead_; emptied when the bindings end.
  struct LookBack {
    double due;
    int frame;  // of the drag event: it is not delivered in that frame
    engine::Vec2 position;
  };
  void DeliverLookBack();
  std::vector<LookBack> lookBack_;
  std::size_t lookBackHead_ = 0;
  double lookBackDelay_ = 0.0;  // the look-back time as bound

  int _horizontalSwipesCount = 0;
  int _verticalSwipesCount = 0;
  float _swipeStartPositionX = 0.f;
  float _swipeStartPositionY = 0.f;
  SwipeDirection _swipeHorizontalDirection = SwipeDirection::None;
  SwipeDirection _swipeVerticalDirection = SwipeDirection::None;
  engine::ObservableValue<engine::Vec2> _pointerPositionTimeAgo{engine::Vec2(0.f)};
  engine::ObservableValue<engine::Vec2> _currentPointerPosition{engine::Vec2(0.f)};
  engine::SubscriptionBag _absenceOfPointerHorizontalMovementDisposable;
  engine::SubscriptionBag _absenceOfPointerVerticalMovementDisposable;
  engine::SubscriptionBag _absenceOfPointerMovementDisposable;

  bool distancesRescaled_ = false;

  // Local state of the gestures.
  bool staticJoystickPreset_ = false;  // the static joystick's mode as bound
  engine::Vec2 swipePrevious_{0.f};
  double holdStartTime_ = 0.0;
  engine::Vec2 movementPrevious_{0.f};
  engine::Vec2 staticAnchor_{0.f};
  engine::Vec2 staticPointer_{0.f};
  engine::Vec2 dynamicAnchor_{0.f};
  engine::Vec2 dynamicPointer_{0.f};
};

}  // namespace corvane

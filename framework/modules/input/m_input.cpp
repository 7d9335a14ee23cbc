/*
 * Turns the pointer events of one UI image into gestures and publishes them as command streams and
 * observable values. Initialisation puts five listeners on the image's trigger; each hands a
 * position and delta to Dispatch, which runs that event's list of steps. The steps share state
 * through members, so their order matters within an event. Frame ticks and timers do the rest:
 * they deliver old positions, reset stalled swipes, pull the dynamic joystick's anchor along and
 * zero the movement. Subscriptions end with LifetimeDisposables or are cleared in
 * OnManagerDisable.
 */
#include "framework/modules/input/m_input.hpp"

#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/screen.hpp"
#include "engine/reactive/frame_stream.hpp"
#include "engine/reactive/timer.hpp"
#include "engine/ui/pointer_event_trigger.hpp"

namespace corvane {

using engine::Vec2;

namespace {

Vec2 Normalized(const Vec2& v) {
  float len = glm::length(v);
  return len > 0.f ? v / len : Vec2(0.f);
}

// One axis of a swipe: a pointer at least `threshold` from where the swipe started makes a swipe towards
// its side (`up`: the side of larger values), and the next swipe of the gesture is measured from here.
void RecogniseSwipe(float position, float threshold, float& start, int& count, engine::CommandStream<>& up,
                    engine::CommandStream<>& down) {
  if (!(std::abs(position - start) >= threshold)) return;  // so written that a NaN makes no swipe
  if (position > start)
    up.Execute();
  else
    down.Execute();
  ++count;
  start = position;
}

// A listener on one of the trigger's events, removed when the disposable ends (if the trigger still lives).
engine::Disposable Listen(engine::PointerEventTrigger& trigger,
                          engine::UiEvent<const engine::PointerEventData&> engine::PointerEventTrigger::*event,
                          std::function<void(const engine::PointerEventData&)> fn) {
  auto id = (trigger.*event).AddListener(std::move(fn));
  engine::Ref<engine::PointerEventTrigger> ref(&trigger);
  return engine::Disposable::FromAction([ref, event, id] {
    if (engine::PointerEventTrigger* t = ref.Get()) (t->*event).RemoveListener(id);
  });
}

}  // namespace

// Only settings are visited, no gesture state. RescaleDistances changes the joystick distances in
// place, so a visit after the first initialisation sees scaled values, not the authored ones.
void MInput::VisitFields(engine::FieldVisitor& v) {
  Manager<MInput>::VisitFields(v);
  v.Field("_inputImage", _inputImage);
  v.Field("_dJoystickMinInputDistanceFromAnchor", _dJoystickMinInputDistanceFromAnchor);
  v.Field("_dJoystickMaxInputDistanceFromAnchor", _dJoystickMaxInputDistanceFromAnchor);
  v.Field("_anchorPointMaxDistance", _anchorPointMaxDistance);
  v.Field("_useSmoothAnchorMovement", _useSmoothAnchorMovement);
  v.Field("_anchorPointVelocity", _anchorPointVelocity);
  v.Field("_sJoystickMinInputDistanceFromAnchor", _sJoystickMinInputDistanceFromAnchor);
  v.Field("_sJoystickMaxInputDistanceFromAnchor", _sJoystickMaxInputDistanceFromAnchor);
  v.Field("_usePresetAnchorPosition", _usePresetAnchorPosition);
  v.Field("_presetAnchor", _presetAnchor);
  v.Field("_horizontalSwipeSensitivity", _horizontalSwipeSensitivity);
  v.Field("_verticalSwipeSensitivity", _verticalSwipeSensitivity);
  v.Field("_secondHorizontalSwipeSensitivity", _secondHorizontalSwipeSensitivity);
  v.Field("_secondVerticalSwipeSensitivity", _secondVerticalSwipeSensitivity);
  v.Field("_swipeResetDistance", _swipeResetDistance);
  v.Field("_pointerPositionTimeAgoTime", _pointerPositionTimeAgoTime);
}

Vec2 MInput::JoystickVector(const Vec2& anchor, const Vec2& pointer, float minDistance, float maxDistance) {
  Vec2 offset = pointer - anchor;
  float distance = glm::length(offset);
  if (distance < minDistance) return Vec2(0.f);
  float range = maxDistance - minDistance;
  // With limits of 10 and 150, a pointer 80 to the right of the anchor gives (80 - 10) / 140 =
  // 0.5, so the vector (0.5, 0). Equal limits would divide by zero, so whatever passes the dead
  // zone then counts as full.
  float amount = range != 0.f ? engine::math::Clamp01((distance - minDistance) / range) : 1.f;
  return Normalized(offset) * amount;
}

// The ratio is of areas, not of sides: a 960 x 540 screen gives 0.25, so a distance of 150 becomes
// 37.5.
float MInput::RescaleFactor() {
  return static_cast<float>(engine::Screen::width()) * static_cast<float>(engine::Screen::height()) /
         REFERENCE_SCREEN_AREA;
}

// Nothing is awaited: the bindings are made within this call and the returned task is already
// complete. Without an input image BindImageEvents returns early, but the other bindings are still
// made.
engine::Task<> MInput::ManagerInitialization() {
  BindImageEvents();
  BindSwipeInput();
  RescaleDistances();
  BindJoystickInput();
  BindDragDirectionalInput();
  return engine::Task<>::Completed();
}

void MInput::OnManagerDisable() {
  ++binding_;  // the bindings ended with LifetimeDisposables: an event in progress goes no further
  lookBack_.clear();
  lookBackHead_ = 0;
  // These bags are filled outside LifetimeDisposables, so their timers and frame checks would run
  // on if they were not cleared here.
  _absenceOfPointerHorizontalMovementDisposable.Clear();
  _absenceOfPointerVerticalMovementDisposable.Clear();
  _absenceOfPointerMovementDisposable.Clear();
}

void MInput::BindImageEvents() {
  engine::Image* image = _inputImage.Get();
  if (!image) {
    LogError("Input image is not set: no gesture will be recognised.");
    return;
  }
  engine::SceneObject& object = image->gameObject();
  auto* trigger = object.GetComponent<engine::PointerEventTrigger>();
  if (!trigger) trigger = &object.AddComponent<engine::PointerEventTrigger>();

  // The order in which the gestures hear each event, so the order in which their outputs fire within it
  // (consumers of several outputs rely on it): swipe, hold, tap, static joystick, pointer movement,
  // dynamic joystick, plain drag events; a gesture without a part in an event is left out.
  static constexpr Step kPress[] = {&MInput::SwipePress, &MInput::HoldPress, &MInput::TapPress,
                                    &MInput::StaticJoystickPress, &MInput::PointerMovementPress,
                                    &MInput::DynamicJoystickPress};
  static constexpr Step kRelease[] = {&MInput::SwipeRelease, &MInput::HoldRelease, &MInput::StaticJoystickRelease,
                                      &MInput::PointerMovementRelease};
  static constexpr Step kBeginDrag[] = {&MInput::StaticJoystickBeginDrag, &MInput::DynamicJoystickBeginDrag,
                                        &MInput::DragEventsBegin};
  // SwipeDirectionDrag must stay ahead of SwipeRecognitionDrag: its resets start the new swipe at
  // _currentPointerPosition, which holds the previous position until the recognition step writes
  // the new one.
  static constexpr Step kDrag[] = {&MInput::SwipeDirectionDrag, &MInput::SwipeLookBackDrag,
                                   &MInput::SwipeRecognitionDrag, &MInput::StaticJoystickDrag,
                                   &MInput::PointerMovementDrag, &MInput::DynamicJoystickDrag,
                                   &MInput::DragEventsDrag};
  static constexpr Step kEndDrag[] = {&MInput::StaticJoystickEndDrag, &MInput::DynamicJoystickEndDrag,
                                      &MInput::DragEventsEnd};

  using T = engine::PointerEventTrigger;
  // The listeners keep only a span, so the step lists above have to be static to outlive this
  // call.
  auto to = [this](std::span<const Step> steps) {
    return [this, steps](const engine::PointerEventData& e) { Dispatch(steps, PointerSample{e.position, e.delta}); };
  };
  LifetimeDisposables += Listen(*trigger, &T::onPointerDown, to(kPress));
  LifetimeDisposables += Listen(*trigger, &T::onPointerUp, to(kRelease));
  LifetimeDisposables += Listen(*trigger, &T::onBeginDrag, to(kBeginDrag));
  LifetimeDisposables += Listen(*trigger, &T::onDrag, to(kDrag));
  LifetimeDisposables += Listen(*trigger, &T::onEndDrag, to(kEndDrag));
}

void MInput::Dispatch(std::span<const Step> steps, const PointerSample& e) {
  // A counter rather than a flag: a consumer that disables the manager and enables it again within
  // one step still leaves a different number, and the event stops.
  const std::uint64_t binding = binding_;
  for (Step step : steps) {
    (this->*step)(e);
    if (binding_ != binding) return;
  }
}

void MInput::TapPress(const PointerSample& e) {
  OnTap.Execute();
  OnTapWithPosition.Execute(e.position);
  // The middle itself counts as left: on a width of 1920, x = 960 is left and 961 is right.
  if (e.position.x > static_cast<float>(engine::Screen::width() / 2))
    OnRightTap.Execute();
  else
    OnLeftTap.Execute();
}

// OnHoldStarted fires before IsPressed changes, so its subscribers still read the old value;
// HoldRelease likewise reports the duration while IsPressed is still true.
void MInput::HoldPress(const PointerSample&) {
  OnHoldStarted.Execute();
  IsPressed = true;
  holdStartTime_ = engine::Time::time();
}

void MInput::HoldRelease(const PointerSample&) {
  OnHoldReleased.Execute(static_cast<float>(engine::Time::time() - holdStartTime_));
  IsPressed = false;
}

void MInput::DragEventsBegin(const PointerSample& e) { OnDragBegin.Execute(e.position); }
void MInput::DragEventsDrag(const PointerSample& e) { OnDrag.Execute(e.position); }
void MInput::DragEventsEnd(const PointerSample& e) { OnDragEnd.Execute(e.position); }

void MInput::PointerMovementPress(const PointerSample& e) { movementPrevious_ = e.position; }

void MInput::PointerMovementDrag(const PointerSample& e) {
  CurrentPointerMovement = e.position - movementPrevious_;
  movementPrevious_ = e.position;
  // Each drag replaces the countdown of the one before. Once drags stop coming the timer zeroes
  // the movement, which would otherwise keep its last value until the release.
  _absenceOfPointerMovementDisposable.Clear();
  _absenceOfPointerMovementDisposable +=
      engine::Timer::AfterMilliseconds(POINTER_MOVEMENT_BUFFER_MS, [this] { CurrentPointerMovement = Vec2(0.f); });
}

void MInput::PointerMovementRelease(const PointerSample&) { CurrentPointerMovement = Vec2(0.f); }

void MInput::ResetHorizontalSwipe() {
  _horizontalSwipesCount = 0;
  _swipeHorizontalDirection = SwipeDirection::None;
  _swipeStartPositionX = _currentPointerPosition.Value().x;
}

void MInput::ResetVerticalSwipe() {
  _verticalSwipesCount = 0;
  _swipeVerticalDirection = SwipeDirection::None;
  _swipeStartPositionY = _currentPointerPosition.Value().y;
}

// The same bag holds first the timer and then the frame check, so one Clear ends either stage. It
// is captured by reference, so it has to be a member.
void MInput::StartAbsenceCheck(engine::SubscriptionBag& bag, bool horizontal) {
  bag.Clear();
  // Every frame's tick arrives the look-back time late: the check starts that long after the press.
  bag += engine::Timer::After(_pointerPositionTimeAgoTime, [this, &bag, horizontal] {
    bag += engine::FrameStream::EveryUpdate([this, horizontal] {
      Vec2 moved = _currentPointerPosition.Value() - _pointerPositionTimeAgo.Value();
      if (horizontal) {
        // With a reset distance of 100, a pointer that moved 60 across within the look-back time
        // has its start point pulled up to it; one that moved 140 keeps its swipe.
        if (_swipeResetDistance > std::abs(moved.x)) ResetHorizontalSwipe();
      } else if (_swipeResetDistance > std::abs(moved.y)) {
        ResetVerticalSwipe();
      }
    });
  });
}

void MInput::BindSwipeInput() {
  swipePrevious_ = Vec2(0.f);
  _absenceOfPointerHorizontalMovementDisposable.Clear();
  _absenceOfPointerVerticalMovementDisposable.Clear();
  lookBack_.clear();
  lookBackHead_ = 0;
  // Copied so that a setting changed later cannot break the queue's order: DeliverLookBack stops
  // at the first entry not yet due and relies on one delay for all.
  lookBackDelay_ = _pointerPositionTimeAgoTime;
  LifetimeDisposables += engine::Timer::EveryFrame([this] { DeliverLookBack(); });
}

void MInput::DeliverLookBack() {
  // The delay is one for all and game time never runs back, so they come due in the order they came.
  const int frame = engine::Time::frameCount();
  while (lookBackHead_ < lookBack_.size()) {
    const LookBack& s = lookBack_[lookBackHead_];
    // An entry waits for a later frame even when the delay is zero. Several may come due in one
    // frame; the newest of them is the value that stays.
    if (frame <= s.frame || !engine::Timer::Reached(s.due)) break;
    ++lookBackHead_;
    _pointerPositionTimeAgo = s.position;
  }
  if (lookBackHead_ == lookBack_.size()) {
    lookBack_.clear();
    lookBackHead_ = 0;
  } else if (lookBackHead_ >= 64 && lookBackHead_ * 2 >= lookBack_.size()) {
    // The delivered entries make up at least half the vector here, so an erase moves no more than
    // it removes: 64 of 100 go and 36 move, while 64 of 200 would wait.
    lookBack_.erase(lookBack_.begin(), lookBack_.begin() + static_cast<std::ptrdiff_t>(lookBackHead_));
    lookBackHead_ = 0;
  }
}

void MInput::SwipeDirectionDrag(const PointerSample& e) {
  const Vec2& p = e.position;
  // A turn starts a new swipe at the turning point. Dragging right from 300 to 500 and then back
  // to 480 sets the start to 500, and the recognition step then measures 20 to the left.
  if ((p.x > swipePrevious_.x && _swipeHorizontalDirection != SwipeDirection::Right) ||
      (p.x < swipePrevious_.x && _swipeHorizontalDirection != SwipeDirection::Left))
    ResetHorizontalSwipe();
  _swipeHorizontalDirection = e.delta.x > 0.f ? SwipeDirection::Right : SwipeDirection::Left;
  swipePrevious_.x = p.x;
  if ((p.y > swipePrevious_.y && _swipeVerticalDirection != SwipeDirection::Up) ||
      (p.y < swipePrevious_.y && _swipeVerticalDirection != SwipeDirection::Down))
    ResetVerticalSwipe();
  _swipeVerticalDirection = e.delta.y > 0.f ? SwipeDirection::Up : SwipeDirection::Down;
  swipePrevious_.y = p.y;
}

void MInput::SwipeLookBackDrag(const PointerSample& e) {
  if (std::isnan(lookBackDelay_)) {
    // What a timer refuses: the value cannot arrive later.
    engine::Log::Error("Delayed value dropped: seconds: not a number");
    return;
  }
  lookBack_.push_back(LookBack{engine::Time::time() + lookBackDelay_, engine::Time::frameCount(), e.position});
}

void MInput::SwipeRecognitionDrag(const PointerSample& e) {
  _currentPointerPosition = e.position;
  const float width = static_cast<float>(engine::Screen::width());
  const float height = static_cast<float>(engine::Screen::height());
  const Vec2& p = e.position;

  // A higher sensitivity asks for less travel: on a width of 1920, 0.7 needs 0.3 * 1920 = 576
  // pixels for the first swipe, and 0.55 needs 864 for those that follow until a reset.
  float hThreshold =
      (1.f - (_horizontalSwipesCount == 0 ? _horizontalSwipeSensitivity : _secondHorizontalSwipeSensitivity)) * width;
  RecogniseSwipe(p.x, hThreshold, _swipeStartPositionX, _horizontalSwipesCount, OnSwipeRight, OnSwipeLeft);

  // Vertical thresholds are also shares of the width, so equal sensitivities ask for equal travel
  // on both axes. Only a second sensitivity of zero asks for the full height.
  float vThreshold;
  if (_verticalSwipesCount == 0)
    vThreshold = (1.f - _verticalSwipeSensitivity) * width;
  else if (_secondVerticalSwipeSensitivity != 0.f)
    vThreshold = (1.f - _secondVerticalSwipeSensitivity) * width;
  else
    vThreshold = height;
  RecogniseSwipe(p.y, vThreshold, _swipeStartPositionY, _verticalSwipesCount, OnSwipeUp, OnSwipeDown);
}

void MInput::SwipePress(const PointerSample& e) {
  _currentPointerPosition = e.position;
  _pointerPositionTimeAgo = e.position;
  _horizontalSwipesCount = 0;
  _verticalSwipesCount = 0;
  _swipeStartPositionX = e.position.x;
  _swipeStartPositionY = e.position.y;
  StartAbsenceCheck(_absenceOfPointerHorizontalMovementDisposable, true);
  StartAbsenceCheck(_absenceOfPointerVerticalMovementDisposable, false);
}

void MInput::SwipeRelease(const PointerSample& e) {
  _currentPointerPosition = e.position;
  _absenceOfPointerHorizontalMovementDisposable.Clear();
  _absenceOfPointerVerticalMovementDisposable.Clear();
}

void MInput::RescaleDistances() {
  // In place, so only at the first initialisation: every enable binds again.
  if (distancesRescaled_) return;
  distancesRescaled_ = true;
  const float k = RescaleFactor();
  _sJoystickMinInputDistanceFromAnchor *= k;
  _sJoystickMaxInputDistanceFromAnchor *= k;
  // Replaced after scaling, so the result is one pixel on any screen; with a minimum of zero as
  // well, the range would otherwise be zero.
  if (_sJoystickMaxInputDistanceFromAnchor == 0.f) _sJoystickMaxInputDistanceFromAnchor = 1.f;
  _anchorPointMaxDistance *= k;
  _dJoystickMinInputDistanceFromAnchor *= k;
  _anchorPointVelocity *= k;
  _dJoystickMaxInputDistanceFromAnchor *= k;
  if (_dJoystickMaxInputDistanceFromAnchor == 0.f) _dJoystickMaxInputDistanceFromAnchor = 1.f;
}

void MInput::BindJoystickInput() {
  staticAnchor_ = Vec2(0.f);
  staticPointer_ = Vec2(0.f);
  StaticJoystickInputActive = false;
  // The mode is fixed at binding: anchored at the preset rect (active while pressed), or at the press
  // point (active while dragged).
  staticJoystickPreset_ = _usePresetAnchorPosition;
  if (!staticJoystickPreset_) return;
  if (engine::RectTransform* anchor = _presetAnchor.Get()) {
    // Read once per binding: a rect that moves later does not take the joystick with it until the
    // next enable.
    staticAnchor_ = anchor->anchoredPosition();
  } else {
    LogError("Preset anchor is not set: the static joystick is anchored at zero.");
  }
  StaticJoystickInputStartPoint = staticAnchor_;
}

void MInput::StaticJoystickPress(const PointerSample& e) {
  if (staticJoystickPreset_) {
    staticPointer_ = e.position;
    // A press away from the anchor can give a vector before any drag, and it is published before
    // the flag so that subscribers to the flag read the new value.
    CurrentStaticJoystickInput = JoystickVector(staticAnchor_, staticPointer_, _sJoystickMinInputDistanceFromAnchor,
                                                _sJoystickMaxInputDistanceFromAnchor);
    StaticJoystickInputActive = true;
  } else {
    staticAnchor_ = e.position;
    StaticJoystickInputStartPoint = staticAnchor_;
  }
}

// Only the flag drops: CurrentStaticJoystickInput keeps its last vector, so consumers have to read
// it together with StaticJoystickInputActive.
void MInput::StaticJoystickRelease(const PointerSample&) {
  if (staticJoystickPreset_) StaticJoystickInputActive = false;
}

void MInput::StaticJoystickBeginDrag(const PointerSample&) {
  if (!staticJoystickPreset_) StaticJoystickInputActive = true;
}

void MInput::StaticJoystickDrag(const PointerSample& e) {
  staticPointer_ = e.position;
  CurrentStaticJoystickInput = JoystickVector(staticAnchor_, staticPointer_, _sJoystickMinInputDistanceFromAnchor,
                                              _sJoystickMaxInputDistanceFromAnchor);
}

void MInput::StaticJoystickEndDrag(const PointerSample&) {
  if (!staticJoystickPreset_) StaticJoystickInputActive = false;
}

void MInput::BindDragDirectionalInput() {
  dynamicAnchor_ = Vec2(0.f);
  dynamicPointer_ = Vec2(0.f);
  DynamicJoystickInputActive = false;
  if (_useSmoothAnchorMovement) {
    LifetimeDisposables += engine::FrameStream::EveryUpdate([this] {
      if (!DynamicJoystickInputActive.Value()) return;
      if (glm::length(dynamicPointer_ - dynamicAnchor_) > _anchorPointMaxDistance) {
        // The normalised vector points from pointer to anchor, so subtracting it moves the anchor
        // towards the pointer, by a fixed step per update. With a maximum of 180 and a step of 7,
        // an anchor at 0 and a pointer at 200 give 7, 14, 21, where the distance of 179 ends the
        // pursuit.
        dynamicAnchor_ -= Normalized(dynamicAnchor_ - dynamicPointer_) * _anchorPointVelocity;
        DynamicJoystickInputStartPoint = dynamicAnchor_;
      }
    });
  }
}

void MInput::DynamicJoystickPress(const PointerSample& e) {
  dynamicAnchor_ = e.position;
  DynamicJoystickInputStartPoint = dynamicAnchor_;
}

void MInput::DynamicJoystickBeginDrag(const PointerSample&) { DynamicJoystickInputActive = true; }

void MInput::DynamicJoystickDrag(const PointerSample& e) {
  dynamicPointer_ = e.position;
  if (!_useSmoothAnchorMovement && glm::length(dynamicPointer_ - dynamicAnchor_) > _anchorPointMaxDistance)
    dynamicAnchor_ = dynamicPointer_ + Normalized(dynamicAnchor_ - dynamicPointer_) * _anchorPointMaxDistance / 2.f;
  DynamicJoystickInputStartPoint = dynamicAnchor_;
  CurrentDynamicJoystickInput = JoystickVector(dynamicAnchor_, dynamicPointer_, _dJoystickMinInputDistanceFromAnchor,
                                               _dJoystickMaxInputDistanceFromAnchor);
}

void MInput::DynamicJoystickEndDrag(const PointerSample&) {
  // Zeroed before the flag drops, so a subscriber to the flag reads no stale vector.
  CurrentDynamicJoystickInput = Vec2(0.f);
  DynamicJoystickInputActive = false;
}

}  // namespace corvane

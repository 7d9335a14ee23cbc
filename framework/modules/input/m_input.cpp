#include "framework/modules/input/m_input.hpp"

#include <cmath>

#include <glm/geometric.hpp>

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
  float amount = range != 0.f ? engine::math::Clamp01((distance - minDistance) / range) : 1.f;
  return Normalized(offset) * amount;
}

float MInput::RescaleFactor() {
  return static_cast<float>(engine::Screen::width()) * static_cast<float>(engine::Screen::height()) /
         REFERENCE_SCREEN_AREA;
}

engine::Task<> MInput::ManagerInitialization() {
  BindImageEvents();
  BindSwipeInput();
  BindHoldInput();
  BindTapInput();
  RescaleDistances();
  BindJoystickInput();
  BindPointerMovementInput();
  BindDragDirectionalInput();
  BindOnDragEvents();
  return engine::Task<>::Completed();
}

void MInput::OnManagerDisable() {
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
  using T = engine::PointerEventTrigger;
  auto forward = [](engine::CommandStream<PointerSample>& stream) {
    return [&stream](const engine::PointerEventData& e) { stream.Execute(PointerSample{e.position, e.delta}); };
  };
  LifetimeDisposables += Listen(*trigger, &T::onPointerDown, forward(pointerDown_));
  LifetimeDisposables += Listen(*trigger, &T::onPointerUp, forward(pointerUp_));
  LifetimeDisposables += Listen(*trigger, &T::onBeginDrag, forward(beginDrag_));
  LifetimeDisposables += Listen(*trigger, &T::onDrag, forward(drag_));
  LifetimeDisposables += Listen(*trigger, &T::onEndDrag, forward(endDrag_));
}

void MInput::BindTapInput() {
  LifetimeDisposables += pointerDown_.Subscribe([this](const PointerSample& e) {
    OnTap.Execute();
    OnTapWithPosition.Execute(e.position);
    if (e.position.x > static_cast<float>(engine::Screen::width() / 2))
      OnRightTap.Execute();
    else
      OnLeftTap.Execute();
  });
}

void MInput::BindHoldInput() {
  LifetimeDisposables += pointerDown_.Subscribe([this](const PointerSample&) {
    OnHoldStarted.Execute();
    IsPressed = true;
    holdStartTime_ = engine::Time::time();
  });
  LifetimeDisposables += pointerUp_.Subscribe([this](const PointerSample&) {
    OnHoldReleased.Execute(static_cast<float>(engine::Time::time() - holdStartTime_));
    IsPressed = false;
  });
}

void MInput::BindOnDragEvents() {
  LifetimeDisposables += beginDrag_.Subscribe([this](const PointerSample& e) { OnDragBegin.Execute(e.position); });
  LifetimeDisposables += drag_.Subscribe([this](const PointerSample& e) { OnDrag.Execute(e.position); });
  LifetimeDisposables += endDrag_.Subscribe([this](const PointerSample& e) { OnDragEnd.Execute(e.position); });
}

void MInput::BindPointerMovementInput() {
  LifetimeDisposables += pointerDown_.Subscribe([this](const PointerSample& e) { movementPrevious_ = e.position; });
  LifetimeDisposables += drag_.Subscribe([this](const PointerSample& e) {
    CurrentPointerMovement = e.position - movementPrevious_;
    movementPrevious_ = e.position;
    _absenceOfPointerMovementDisposable.Clear();
    _absenceOfPointerMovementDisposable += engine::Timer::AfterMilliseconds(
        POINTER_MOVEMENT_BUFFER_MS, [this] { CurrentPointerMovement = Vec2(0.f); });
  });
  LifetimeDisposables += pointerUp_.Subscribe([this](const PointerSample&) { CurrentPointerMovement = Vec2(0.f); });
}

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

void MInput::StartAbsenceCheck(engine::SubscriptionBag& bag, bool horizontal) {
  bag.Clear();
  // Every frame's tick arrives the look-back time late: the check starts that long after the press.
  bag += engine::Timer::After(_pointerPositionTimeAgoTime, [this, &bag, horizontal] {
    bag += engine::FrameStream::EveryUpdate([this, horizontal] {
      Vec2 moved = _currentPointerPosition.Value() - _pointerPositionTimeAgo.Value();
      if (horizontal) {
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

  LifetimeDisposables += drag_.Subscribe([this](const PointerSample& e) {
    const Vec2& p = e.position;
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
  });

  LifetimeDisposables += drag_.AsObservable().Delay(_pointerPositionTimeAgoTime).Subscribe([this](const PointerSample& e) {
    _pointerPositionTimeAgo = e.position;
  });

  LifetimeDisposables += drag_.Subscribe([this](const PointerSample& e) {
    _currentPointerPosition = e.position;
    const float width = static_cast<float>(engine::Screen::width());
    const float height = static_cast<float>(engine::Screen::height());
    const Vec2& p = e.position;

    float hThreshold = (1.f - (_horizontalSwipesCount == 0 ? _horizontalSwipeSensitivity
                                                            : _secondHorizontalSwipeSensitivity)) * width;
    if (std::abs(p.x - _swipeStartPositionX) >= hThreshold) {
      if (p.x > _swipeStartPositionX)
        OnSwipeRight.Execute();
      else
        OnSwipeLeft.Execute();
      ++_horizontalSwipesCount;
      _swipeStartPositionX = p.x;
    }

    float vThreshold;
    if (_verticalSwipesCount == 0)
      vThreshold = (1.f - _verticalSwipeSensitivity) * width;
    else if (_secondVerticalSwipeSensitivity != 0.f)
      vThreshold = (1.f - _secondVerticalSwipeSensitivity) * width;
    else
      vThreshold = height;
    if (std::abs(p.y - _swipeStartPositionY) >= vThreshold) {
      if (p.y > _swipeStartPositionY)
        OnSwipeUp.Execute();
      else
        OnSwipeDown.Execute();
      ++_verticalSwipesCount;
      _swipeStartPositionY = p.y;
    }
  });

  LifetimeDisposables += pointerDown_.Subscribe([this](const PointerSample& e) {
    _currentPointerPosition = e.position;
    _pointerPositionTimeAgo = e.position;
    _horizontalSwipesCount = 0;
    _verticalSwipesCount = 0;
    _swipeStartPositionX = e.position.x;
    _swipeStartPositionY = e.position.y;
    StartAbsenceCheck(_absenceOfPointerHorizontalMovementDisposable, true);
    StartAbsenceCheck(_absenceOfPointerVerticalMovementDisposable, false);
  });

  LifetimeDisposables += pointerUp_.Subscribe([this](const PointerSample& e) {
    _currentPointerPosition = e.position;
    _absenceOfPointerHorizontalMovementDisposable.Clear();
    _absenceOfPointerVerticalMovementDisposable.Clear();
  });
}

void MInput::RescaleDistances() {
  // In place, so only at the first initialisation: every enable binds again.
  if (distancesRescaled_) return;
  distancesRescaled_ = true;
  const float k = RescaleFactor();
  _sJoystickMinInputDistanceFromAnchor *= k;
  _sJoystickMaxInputDistanceFromAnchor *= k;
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

  auto vector = [this] {
    return JoystickVector(staticAnchor_, staticPointer_, _sJoystickMinInputDistanceFromAnchor,
                          _sJoystickMaxInputDistanceFromAnchor);
  };

  if (_usePresetAnchorPosition) {
    if (engine::RectTransform* anchor = _presetAnchor.Get()) {
      staticAnchor_ = anchor->anchoredPosition();
    } else {
      LogError("Preset anchor is not set: the static joystick is anchored at zero.");
    }
    StaticJoystickInputStartPoint = staticAnchor_;
    LifetimeDisposables += pointerDown_.Subscribe([this, vector](const PointerSample& e) {
      staticPointer_ = e.position;
      CurrentStaticJoystickInput = vector();
      StaticJoystickInputActive = true;
    });
    LifetimeDisposables += pointerUp_.Subscribe([this](const PointerSample&) { StaticJoystickInputActive = false; });
  } else {
    LifetimeDisposables += pointerDown_.Subscribe([this](const PointerSample& e) {
      staticAnchor_ = e.position;
      StaticJoystickInputStartPoint = staticAnchor_;
    });
    LifetimeDisposables += beginDrag_.Subscribe([this](const PointerSample&) { StaticJoystickInputActive = true; });
    LifetimeDisposables += endDrag_.Subscribe([this](const PointerSample&) { StaticJoystickInputActive = false; });
  }
  LifetimeDisposables += drag_.Subscribe([this, vector](const PointerSample& e) {
    staticPointer_ = e.position;
    CurrentStaticJoystickInput = vector();
  });
}

void MInput::BindDragDirectionalInput() {
  dynamicAnchor_ = Vec2(0.f);
  dynamicPointer_ = Vec2(0.f);
  DynamicJoystickInputActive = false;

  LifetimeDisposables += pointerDown_.Subscribe([this](const PointerSample& e) {
    dynamicAnchor_ = e.position;
    DynamicJoystickInputStartPoint = dynamicAnchor_;
  });
  LifetimeDisposables += drag_.Subscribe([this](const PointerSample& e) {
    dynamicPointer_ = e.position;
    if (!_useSmoothAnchorMovement && glm::length(dynamicPointer_ - dynamicAnchor_) > _anchorPointMaxDistance)
      dynamicAnchor_ = dynamicPointer_ + Normalized(dynamicAnchor_ - dynamicPointer_) * _anchorPointMaxDistance / 2.f;
    DynamicJoystickInputStartPoint = dynamicAnchor_;
    CurrentDynamicJoystickInput = JoystickVector(dynamicAnchor_, dynamicPointer_, _dJoystickMinInputDistanceFromAnchor,
                                                 _dJoystickMaxInputDistanceFromAnchor);
  });
  if (_useSmoothAnchorMovement) {
    LifetimeDisposables += engine::FrameStream::EveryUpdate([this] {
      if (!DynamicJoystickInputActive.Value()) return;
      if (glm::length(dynamicPointer_ - dynamicAnchor_) > _anchorPointMaxDistance) {
        dynamicAnchor_ -= Normalized(dynamicAnchor_ - dynamicPointer_) * _anchorPointVelocity;
        DynamicJoystickInputStartPoint = dynamicAnchor_;
      }
    });
  }
  LifetimeDisposables += endDrag_.Subscribe([this](const PointerSample&) { CurrentDynamicJoystickInput = Vec2(0.f); });
  LifetimeDisposables += endDrag_.Subscribe([this](const PointerSample&) { DynamicJoystickInputActive = false; });
  LifetimeDisposables += beginDrag_.Subscribe([this](const PointerSample&) { DynamicJoystickInputActive = true; });
}

}  // namespace corvane

#pragma once
// ObservableValue<T>: one value that tells its subscribers when it changes.
//
// - SetValue(v) notifies only when v differs from the held value (operator==), synchronously, in
//   subscription order, after the value is stored (a subscriber reading Value() sees the new one).
// - A new subscriber receives the current value at once, inside Subscribe.
// - A value set from inside a notification is delivered at once to every subscriber; the delivery of
//   the older value then stops, so no subscriber is left with an outdated value as the last it heard.
// - Subscribing, disposing or destroying during a notification: see subscriber_list.hpp.
// Not copyable or movable (subscriptions and operators refer to it). Main thread only.

#include <utility>

#include "engine/reactive/read_only_observable_value.hpp"

namespace engine {

template <class T>
class ObservableValue : public ReadOnlyObservableValue<T> {
 public:
  ObservableValue() : ReadOnlyObservableValue<T>(T{}) {}
  explicit ObservableValue(T initial) : ReadOnlyObservableValue<T>(std::move(initial)) {}

  // True when the value changed (and subscribers were told).
  bool SetValue(T value) { return this->Assign(std::move(value)); }
  ObservableValue& operator=(T value) {
    SetValue(std::move(value));
    return *this;
  }
  // Tells the subscribers the current value again, changed or not.
  void ForceNotify() {
    T current = this->Value();
    this->Notify(current);
  }

  const ReadOnlyObservableValue<T>& AsReadOnly() const { return *this; }
};

}  // namespace engine

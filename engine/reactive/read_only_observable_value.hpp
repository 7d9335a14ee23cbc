#pragma once
// ReadOnlyObservableValue<T>: the reading side of an ObservableValue<T>, to hand out where others may
// watch a value but not set it (`const ReadOnlyObservableValue<Status>& Status() const`).
//
// Subscribe(fn) calls fn with the current value at once, inside Subscribe, then with every change. See
// observable_value.hpp for when changes are delivered.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/reactive/disposable.hpp"
#include "engine/reactive/observable.hpp"
#include "engine/reactive/subscriber_list.hpp"

namespace engine {

template <class T>
class ReadOnlyObservableValue {
 public:
  using Handler = std::function<void(const T&)>;

  ReadOnlyObservableValue(const ReadOnlyObservableValue&) = delete;
  ReadOnlyObservableValue& operator=(const ReadOnlyObservableValue&) = delete;

  const T& Value() const { return value_; }
  operator const T&() const { return value_; }

  // Watching is not changing: subscribing works through a const view.
  Disposable Subscribe(Handler fn) const {
    if (!fn) return {};
    if (!list_) list_ = List::Create();
    // Added before the first call, so that a change made by that call reaches this subscriber too.
    Disposable d = list_->Add(fn);
    T current = value_;
    fn(current);
    return d;
  }
  std::size_t SubscriberCount() const { return list_ ? list_->Count() : 0; }

  Observable<T> AsObservable() const {
    return Observable<T>([this](Handler h) { return Subscribe(std::move(h)); });
  }
  template <class Pred>
  Observable<T> Where(Pred pred) const {
    return AsObservable().Where(std::move(pred));
  }
  Observable<T> First() const { return AsObservable().First(); }
  // Skip(1) skips the current value: only changes are heard.
  Observable<T> Skip(int count) const { return AsObservable().Skip(count); }
  Observable<T> SkipCurrent() const { return Skip(1); }
  Observable<T> Delay(double seconds) const { return AsObservable().Delay(seconds); }
  Observable<T> DelayFrame(int frames = 1) const { return AsObservable().DelayFrame(frames); }

 protected:
  explicit ReadOnlyObservableValue(T initial) : value_(std::move(initial)) {}
  ~ReadOnlyObservableValue() {
    if (list_) list_->Close();
  }

  bool Assign(T value) {
    if (value == value_) return false;
    value_ = value;
    Notify(value);
    return true;
  }
  void Notify(const T& delivered) {
    // Held: a subscriber may destroy this value (and its handle on the list) while it is notified.
    if (list_) detail::TargetPtr<List>(list_)->DispatchLatest(delivered);
  }

 private:
  using List = detail::SubscriberList<const T&>;
  T value_;
  mutable detail::TargetPtr<List> list_;
};

}  // namespace engine

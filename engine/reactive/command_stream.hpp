#pragma once
// CommandStream<T> / CommandStream<> (no value): a fire-and-forget event stream. Execute(value) calls
// the current subscribers synchronously, in subscription order; nothing is stored, so a late subscriber
// hears only later values.
//
// Inside a notification (details in subscriber_list.hpp):
// - a subscriber added during it does not receive the value being delivered, only later ones;
// - a subscriber disposed during it is not called afterwards, not even for that value;
// - Execute from a subscriber delivers the nested value to everyone first, then the outer one goes on;
// - destroying the stream from a subscriber ends the delivery.
// Not copyable or movable: subscriptions and operators refer to it. Main thread only.

#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/reactive/disposable.hpp"
#include "engine/reactive/observable.hpp"
#include "engine/reactive/subscriber_list.hpp"

namespace engine {

template <class T = void>
class CommandStream {
 public:
  using Handler = std::function<void(const T&)>;

  CommandStream() = default;
  CommandStream(const CommandStream&) = delete;
  CommandStream& operator=(const CommandStream&) = delete;
  ~CommandStream() {
    if (list_) list_->Close();
  }

  // A small trivially copyable value is taken by value: the caller's variable then stays in a register
  // instead of being written to and read back from memory around every dispatch.
  using Arg = std::conditional_t<std::is_trivially_copyable_v<T> && sizeof(T) <= 2 * sizeof(void*), T, const T&>;

  [[gnu::always_inline]] void Execute(Arg value) {
    if (list_) list_->Dispatch(value);
  }
  Disposable Subscribe(Handler fn) {
    if (!list_) list_ = List::Create();
    return list_->Add(std::move(fn));
  }
  std::size_t SubscriberCount() const { return list_ ? list_->Count() : 0; }

  Observable<T> AsObservable() {
    return Observable<T>([this](Handler h) { return Subscribe(std::move(h)); });
  }
  template <class Pred>
  Observable<T> Where(Pred pred) {
    return AsObservable().Where(std::move(pred));
  }
  Observable<T> First() { return AsObservable().First(); }
  Observable<T> Skip(int count) { return AsObservable().Skip(count); }
  Observable<T> Delay(double seconds) { return AsObservable().Delay(seconds); }
  Observable<T> DelayFrame(int frames = 1) { return AsObservable().DelayFrame(frames); }

 private:
  using List = detail::SubscriberList<const T&>;
  detail::TargetPtr<List> list_;
};

template <>
class CommandStream<void> {
 public:
  using Handler = std::function<void()>;

  CommandStream() = default;
  CommandStream(const CommandStream&) = delete;
  CommandStream& operator=(const CommandStream&) = delete;
  ~CommandStream() {
    if (list_) list_->Close();
  }

  [[gnu::always_inline]] void Execute() {
    if (list_) list_->Dispatch();
  }
  Disposable Subscribe(Handler fn) {
    if (!list_) list_ = List::Create();
    return list_->Add(std::move(fn));
  }
  std::size_t SubscriberCount() const { return list_ ? list_->Count() : 0; }

  Observable<> AsObservable() {
    return Observable<>([this](Handler h) { return Subscribe(std::move(h)); });
  }
  template <class Pred>
  Observable<> Where(Pred pred) {
    return AsObservable().Where(std::move(pred));
  }
  Observable<> First() { return AsObservable().First(); }
  Observable<> Skip(int count) { return AsObservable().Skip(count); }
  Observable<> Delay(double seconds) { return AsObservable().Delay(seconds); }
  Observable<> DelayFrame(int frames = 1) { return AsObservable().DelayFrame(frames); }

 private:
  using List = detail::SubscriberList<>;
  detail::TargetPtr<List> list_;
};

}  // namespace engine

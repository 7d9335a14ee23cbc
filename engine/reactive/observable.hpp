#pragma once
// Observable<T>: a subscribable description of values, and the operators that reshape it:
//
//   stream.Where([](int v) { return v > 0; }).First().Subscribe(fn).AddTo(bag);
//
//   Where(pred)      only the values for which pred holds
//   First()          the first value only; the subscription then ends by itself
//   Skip(n)          drops the first n values (on an ObservableValue, Skip(1) skips the current value)
//   Delay(seconds)   each value delivered `seconds` of scaled game time later (timer hook); disposing
//                    the subscription drops the values still on their way; without an engine a value
//                    is dropped with an error line
//   DelayFrame(n)    each value delivered n frames later (default 1: the next frame)
//
// An Observable refers to its source (a stream, a value, a list) without owning it: build and subscribe
// in one expression, or keep it no longer than the source. Observable<> (void) carries no value.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/reactive/disposable.hpp"
#include "engine/reactive/timer.hpp"

namespace engine {

namespace detail {
template <class T>
struct HandlerOf {
  using type = std::function<void(const T&)>;
};
template <>
struct HandlerOf<void> {
  using type = std::function<void()>;
};
}  // namespace detail

template <class T = void>
class Observable {
 public:
  using Handler = typename detail::HandlerOf<T>::type;
  using SubscribeFn = std::function<Disposable(Handler)>;

  explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

  Disposable Subscribe(Handler handler) const { return subscribe_(std::move(handler)); }

  template <class Pred>
  Observable Where(Pred pred) const {
    return Observable([src = subscribe_, pred = std::move(pred)](Handler h) {
      if constexpr (std::is_void_v<T>) {
        return src([pred, h = std::move(h)] {
          if (pred()) h();
        });
      } else {
        return src([pred, h = std::move(h)](const T& v) {
          if (pred(v)) h(v);
        });
      }
    });
  }

  Observable Skip(int count) const {
    return Observable([src = subscribe_, count](Handler h) {
      auto left = std::make_shared<int>(count);
      if constexpr (std::is_void_v<T>) {
        return src([left, h = std::move(h)] {
          if (*left > 0) {
            --*left;
            return;
          }
          h();
        });
      } else {
        return src([left, h = std::move(h)](const T& v) {
          if (*left > 0) {
            --*left;
            return;
          }
          h(v);
        });
      }
    });
  }

  Observable First() const {
    return Observable([src = subscribe_](Handler h) {
      // The inner subscription ends itself after the first value. The source may deliver during
      // Subscribe itself (an ObservableValue does), before the handle exists: `done` covers that.
      struct State {
        Disposable inner;
        bool done = false;
      };
      auto state = std::make_shared<State>();
      auto once = [state, h = std::move(h)](auto&&... v) {
        if (state->done) return;
        state->done = true;
        Disposable inner = std::move(state->inner);  // ended when this call returns
        h(v...);
      };
      Disposable inner;
      if constexpr (std::is_void_v<T>) {
        inner = src([once]() mutable { once(); });
      } else {
        inner = src([once](const T& v) mutable { once(v); });
      }
      if (state->done) return Disposable();
      state->inner = std::move(inner);
      return Disposable::FromAction([state] { state->inner.Dispose(); });
    });
  }

  Observable Delay(double seconds) const {
    return Later([seconds](std::function<void()> fn) { return Timer::After(seconds, std::move(fn)); });
  }
  Observable DelayFrame(int frames = 1) const {
    return Later([frames](std::function<void()> fn) { return Timer::AfterFrames(frames, std::move(fn)); });
  }

 private:
  // Delivers each value through a one-shot timer made by `schedule`; pending timers die with the
  // subscription.
  template <class Schedule>
  Observable Later(Schedule schedule) const {
    return Observable([src = subscribe_, schedule](Handler h) {
      struct State {
        Disposable source;
        std::map<std::uint64_t, Disposable> pending;
        std::uint64_t next = 0;
      };
      auto state = std::make_shared<State>();
      // One callable per value, holding the delivery itself (not a wrapper of it).
      auto post = [state, schedule](auto deliver) {
        const std::uint64_t key = state->next++;
        std::weak_ptr<State> weak = state;
        try {
          state->pending.emplace(key, schedule([weak, key, deliver = std::move(deliver)] {
            if (auto s = weak.lock()) {
              auto node = s->pending.extract(key);  // the timer is released after the delivery
              deliver();
            }
          }));
        } catch (const std::logic_error& e) {
          // No frame loop (the engine is gone): the value cannot arrive later. The notifier is not to
          // blame, so it is told nothing; the log is.
          Log::Error(std::string("Delayed value dropped: ") + e.what());
        }
      };
      if constexpr (std::is_void_v<T>) {
        state->source = src([post, h = std::move(h)]() { post([h] { h(); }); });
      } else {
        state->source = src([post, h = std::move(h)](const T& v) { post([h, v] { h(v); }); });
      }
      return Disposable::FromAction([state] {
        state->source.Dispose();
        auto pending = std::move(state->pending);
        state->pending.clear();
      });
    });
  }

  SubscribeFn subscribe_;
};

}  // namespace engine

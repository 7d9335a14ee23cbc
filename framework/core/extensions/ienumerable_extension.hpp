#pragma once
// Sequence helpers used all over the framework and the game. Each takes the sequence first; any range
// with begin/end works (containers, spans, views).

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <ranges>
#include <stdexcept>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "framework/utilities/errors.hpp"

namespace corvane {

struct IEnumerableExtension {
  // Calls `action` on each element in order; what the action throws reaches the caller.
  template <std::ranges::input_range R, class F>
  static void ForEach(R&& source, F&& action) {
    for (auto&& element : source) action(element);
  }

  // A uniformly chosen element, drawn from the shared generator. Logs and throws std::out_of_range for
  // an empty sequence; KeyNotFoundError if the sequence is shorter on the walk than on the count.
  template <std::ranges::forward_range R>
  static std::ranges::range_value_t<R> GetRandomElement(R&& source) {
    const auto count = static_cast<int>(std::ranges::distance(source));
    if (count == 0) {
      engine::Log::Error("Couldn't get random element. Source IEnumerable is empty.");
      throw std::out_of_range("Couldn't get random element. Source IEnumerable is empty.");
    }
    const int index = engine::Random::Range(0, count);
    int position = 0;
    for (auto&& element : source) {
      if (position == index) return element;
      ++position;
    }
    engine::Log::Error("Couldn't get random element. Reason = unknown.");
    throw KeyNotFoundError("Couldn't get random element. Reason = unknown.");
  }

  // True when every element of `target` occurs in `source`; true for an empty target.
  template <std::ranges::input_range S, std::ranges::input_range T>
  static bool ContainsAllItems(const S& source, const T& target) {
    for (auto&& item : target)
      if (std::ranges::find(source, item) == std::ranges::end(source)) return false;
    return true;
  }

  // True when at least one element of `target` occurs in `source`; false for an empty target.
  template <std::ranges::input_range S, std::ranges::input_range T>
  static bool ContainsAnyItems(const S& source, const T& target) {
    for (auto&& item : target)
      if (std::ranges::find(source, item) != std::ranges::end(source)) return true;
    return false;
  }
};

}  // namespace corvane

#pragma once
// Int2: a pair of 32-bit signed integers, x then y (an index interval, a grid cell).

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/core/fields.hpp"

namespace corvane {

struct Int2 {
  std::int32_t x = 0;
  std::int32_t y = 0;

  constexpr Int2() = default;
  constexpr Int2(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}

  static const Int2 zero;
  static const Int2 right;
  static const Int2 up;
  static const Int2 one;

  // Rich text for the editor's console: x in bold red, y in bold green, "(x:y)".
  std::string ToString() const {
    return "(<color=red><b>" + std::to_string(x) + "</b></color>:<color=#00db03><b>" + std::to_string(y) +
           "</b></color>)";
  }

  // Serialised as {"x": .., "y": ..}.
  void VisitFields(engine::FieldVisitor& v) {
    int ix = x, iy = y;
    v.Field("x", ix);
    v.Field("y", iy);
    x = ix;
    y = iy;
  }

  friend constexpr bool operator==(const Int2&, const Int2&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Int2& v) { return out << v.ToString(); }
};

inline constexpr Int2 Int2::zero{0, 0};
inline constexpr Int2 Int2::right{1, 0};
inline constexpr Int2 Int2::up{0, 1};
inline constexpr Int2 Int2::one{1, 1};

}  // namespace corvane

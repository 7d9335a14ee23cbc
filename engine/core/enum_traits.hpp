#pragma once
// Enumerations that know their named values, declared once per enumeration:
//
//   ENGINE_ENUM(SoundTypes, Click, Shot, Jump)          // at namespace scope
//   ENGINE_NESTED_ENUM(Mode, Sequence, Random)          // inside a class
//
// declares `enum class SoundTypes : int { Click, Shot, Jump }` and lets EnumValues<SoundTypes>() and
// EnumNames<SoundTypes>() list its values and names in declaration order (content reads enums by name).
// Values are consecutive from 0 in the order given; explicit values are not supported.

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace engine {

namespace detail {
// Splits "A, B, C" (the macro's stringised list) into names at compile time.
template <std::size_t N>
constexpr std::array<std::string_view, N> SplitEnumNames(std::string_view list) {
  std::array<std::string_view, N> out{};
  std::size_t idx = 0, pos = 0;
  auto space = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
  while (idx < N && pos <= list.size()) {
    while (pos < list.size() && (space(list[pos]) || list[pos] == ',')) ++pos;
    std::size_t end = pos;
    while (end < list.size() && list[end] != ',' && !space(list[end])) ++end;
    out[idx++] = list.substr(pos, end - pos);
    while (end < list.size() && list[end] != ',') ++end;
    pos = end;
  }
  return out;
}
template <class... T>
constexpr std::size_t CountArgs(T...) {
  return sizeof...(T);
}
}  // namespace detail

// Found by argument-dependent lookup of EngineEnumInfo(E), which ENGINE_ENUM declares beside E.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { EngineEnumInfo(e); };

template <NamedEnum E>
std::span<const std::string_view> EnumNames() {
  static constexpr auto names = EngineEnumInfo(E{});
  return names;
}

template <NamedEnum E>
std::span<const E> EnumValues() {
  static const auto values = [] {
    std::array<E, decltype(EngineEnumInfo(E{})){}.size()> v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<E>(i);
    return v;
  }();
  return values;
}

template <NamedEnum E>
std::string_view EnumName(E value) {
  auto names = EnumNames<E>();
  auto i = static_cast<std::size_t>(value);
  return i < names.size() ? names[i] : std::string_view();
}

template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
  auto names = EnumNames<E>();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<E>(i);
  return std::nullopt;
}

}  // namespace engine

#define ENGINE_ENUM_INFO_BODY(...)                                                              \
  {                                                                                             \
    enum Counter : int { __VA_ARGS__ };                                                         \
    constexpr std::size_t count = ::engine::detail::CountArgs(__VA_ARGS__);                     \
    return ::engine::detail::SplitEnumNames<count>(#__VA_ARGS__);                               \
  }

#define ENGINE_ENUM(Name, ...)                                            \
  enum class Name : int { __VA_ARGS__ };                                  \
  [[maybe_unused]] constexpr auto EngineEnumInfo(Name) ENGINE_ENUM_INFO_BODY(__VA_ARGS__)

#define ENGINE_NESTED_ENUM(Name, ...)                                     \
  enum class Name : int { __VA_ARGS__ };                                  \
  friend constexpr auto EngineEnumInfo(Name) ENGINE_ENUM_INFO_BODY(__VA_ARGS__)

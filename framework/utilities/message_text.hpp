#pragma once
// Turns a log message of any printable kind into text. A null C string or nullptr prints as nothing.

#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvane {

template <class M>
std::string MessageText(const M& message) {
  if constexpr (std::is_same_v<M, std::nullptr_t>) {
    return {};
  } else if constexpr (std::is_convertible_v<const M&, std::string_view>) {
    if constexpr (std::is_pointer_v<M>) {
      if (message == nullptr) return {};
    }
    return std::string(std::string_view(message));
  } else {
    std::ostringstream out;
    out << message;
    return std::move(out).str();
  }
}

}  // namespace corvane

#pragma once
// Building JSON pointers ("/components/0/speed") as a loader walks a document.

#include <string>
#include <string_view>

namespace engine::json_pointer {

// One reference token, escaped ('~' -> "~0", '/' -> "~1").
inline std::string Escape(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (char c : token) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

inline std::string Append(std::string_view pointer, std::string_view token) {
  std::string out(pointer);
  out += '/';
  out += Escape(token);
  return out;
}

inline std::string Append(std::string_view pointer, std::size_t index) {
  return std::string(pointer) + "/" + std::to_string(index);
}

}  // namespace engine::json_pointer

#pragma once
// Where a call came from, taken as a default argument (`CallSite caller = CallSite::Current()`), for error
// lines that must say who asked. std::source_location is not available to every compiler we build with;
// the builtins behind it are.

#include <string>

namespace corvane {

struct CallSite {
  const char* file = "";
  const char* function = "";
  unsigned line = 0;

  static CallSite Current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                          unsigned line = __builtin_LINE()) {
    return CallSite{file, function, line};
  }
  // "at Function (file:line)"
  std::string ToString() const {
    return std::string("at ") + function + " (" + file + ":" + std::to_string(line) + ")";
  }
};

}  // namespace corvane

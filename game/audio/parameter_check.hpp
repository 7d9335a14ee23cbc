#pragma once
// The sound recipes' parameter check: a parameter outside what its recipe can make is refused by name.

#include <stdexcept>
#include <string>

namespace game {

// Throws std::invalid_argument "parameter: expected EXPECTED" unless ok.
inline void CheckParameter(bool ok, const char* parameter, const std::string& expected) {
  if (!ok) throw std::invalid_argument(std::string(parameter) + ": expected " + expected);
}

}  // namespace game

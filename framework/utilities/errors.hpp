#pragma once
// Errors the framework raises to its callers. Index errors are std::out_of_range.

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// A required argument was null (or a destroyed object, which counts as null). The text starts with the
// parameter's name, like the engine's argument errors: "manager: must not be null".
class ArgumentNullError : public std::invalid_argument {
 public:
  explicit ArgumentNullError(std::string_view parameter)
      : std::invalid_argument(std::string(parameter) + ": must not be null (a destroyed object counts as null)"),
        parameter_(parameter) {}
  const std::string& parameter() const { return parameter_; }

 private:
  std::string parameter_;
};

// A lookup by key or position found nothing where something was expected.
class KeyNotFoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace corvane

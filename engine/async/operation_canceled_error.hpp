#pragma once

#include <stdexcept>

namespace engine {

// Thrown out of an await whose operation was cancelled (a cancelled token, an abandoned completion
// source, an engine that went away). A task that ends with it counts as cancelled, not as failed, and
// a forgotten task that is cancelled logs nothing.
class OperationCanceledError : public std::runtime_error {
 public:
  OperationCanceledError() : std::runtime_error("The operation was canceled") {}
  explicit OperationCanceledError(const char* what) : std::runtime_error(what) {}
};

}  // namespace engine

#pragma once
// CancellationSource: the cancelling side. Cancel() marks every token cancelled and runs their callbacks
// at once (a delay waiting on the token resumes with OperationCanceledError inside this call). Cancel()
// is idempotent. Copies share one source (so a source can be captured by a callback); destroying a
// source does not cancel it.

#include <memory>

#include "engine/async/cancellation_token.hpp"

namespace engine {

class CancellationSource {
 public:
  CancellationSource();

  CancellationToken Token() const { return CancellationToken(state_); }
  bool IsCancellationRequested() const { return state_ && state_->canceled; }
  void Cancel();

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace engine

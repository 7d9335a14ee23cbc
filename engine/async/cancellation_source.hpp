#pragma once
// CancellationSource: the cancelling side. Cancel() marks every token cancelled and runs their callbacks
// at once (a delay waiting on the token resumes with OperationCanceledError inside this call). Cancel()
// is idempotent. Destroying a source does not cancel it.

#include <memory>

#include "engine/async/cancellation_token.hpp"

namespace engine {

class CancellationSource {
 public:
  CancellationSource();
  CancellationSource(CancellationSource&&) noexcept = default;
  CancellationSource& operator=(CancellationSource&&) noexcept = default;
  CancellationSource(const CancellationSource&) = delete;
  CancellationSource& operator=(const CancellationSource&) = delete;

  CancellationToken Token() const { return CancellationToken(state_); }
  bool IsCancellationRequested() const { return state_ && state_->canceled; }
  void Cancel();

 private:
  std::shared_ptr<detail::CancellationState> state_;
};

}  // namespace engine

#pragma once
// The publisher's SDK (advertising, analytics, consent): one set-up call at the end of start-up. This
// build links no such SDK, so the default logs the call and does nothing; a port that ships one
// installs its own implementation.

#include <memory>

namespace engine {

class PublisherSdk {
 public:
  virtual ~PublisherSdk() = default;
  virtual void SetUp() = 0;

  // The installed service (see ServiceSlot); by default the logged no-op.
  static PublisherSdk& Current();
  static std::unique_ptr<PublisherSdk> Install(std::unique_ptr<PublisherSdk> sdk);
};

class LoggedPublisherSdk final : public PublisherSdk {
 public:
  // Logs "[PublisherSdk]: set-up requested; no publisher SDK in this build" (each call).
  void SetUp() override;
  int setUpCalls() const { return calls_; }

 private:
  int calls_ = 0;
};

}  // namespace engine

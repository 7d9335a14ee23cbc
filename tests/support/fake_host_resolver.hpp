#pragma once
// A HostResolver for tests, so that no test ever asks a real name server. It answers the names it was
// given, refuses the others the way getaddrinfo does, and holds the names set silent the way a name
// server that never answers would: the lookup's thread waits until Release() (or, at the latest, until
// the hold limit, a real resolver's time-out) and then fails. ScopedHostResolver installs one for a test.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/host_resolver.hpp"

namespace engine::testing {

class FakeHostResolver final : public HostResolver {
 public:
  static constexpr const char* kUnknown = "Name or service not known";
  static constexpr const char* kNoAnswer = "Temporary failure in name resolution";

  explicit FakeHostResolver(std::chrono::milliseconds holdLimit = std::chrono::seconds(5)) : holdLimit_(holdLimit) {}

  void Answer(const std::string& host, std::vector<std::string> addresses) {
    std::lock_guard lock(mutex_);
    answers_[host] = std::move(addresses);
  }
  void Silence(const std::string& host) {
    std::lock_guard lock(mutex_);
    silent_.insert(host);
  }
  // Lets every held lookup (and any later one) fail at once.
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
  }

  // Every name asked, in order (one entry per lookup thread).
  std::vector<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  // Lookups being held right now.
  int held() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  // Waits (at most the hold limit) until `count` lookups are held: lookup threads start when the system
  // schedules them. Returns how many are held.
  int WaitUntilHeld(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, holdLimit_, [&] { return held_ >= count; });
    return held_;
  }

  HostLookupResult Lookup(const std::string& host) override {
    std::unique_lock lock(mutex_);
    asked_.push_back(host);
    if (silent_.count(host)) {
      ++held_;
      changed_.notify_all();
      wake_.wait_for(lock, holdLimit_, [this] { return released_; });
      --held_;
      return {{}, kNoAnswer};
    }
    if (auto it = answers_.find(host); it != answers_.end()) return {it->second, {}};
    return {{}, kUnknown};
  }

 private:
  const std::chrono::milliseconds holdLimit_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable changed_;
  std::map<std::string, std::vector<std::string>> answers_;
  std::set<std::string> silent_;
  std::vector<std::string> asked_;
  int held_ = 0;
  bool released_ = false;
};

// Installs `resolver` (null: none at all) for a scope; on leaving, releases what a fake still holds and
// puts the previous resolver back.
class ScopedHostResolver {
 public:
  explicit ScopedHostResolver(std::shared_ptr<HostResolver> resolver) : resolver_(resolver) {
    previous_ = HostResolver::Install(std::move(resolver));
  }
  ~ScopedHostResolver() {
    if (auto* fake = dynamic_cast<FakeHostResolver*>(resolver_.get())) fake->Release();
    HostResolver::Install(std::move(previous_));
  }
  ScopedHostResolver(const ScopedHostResolver&) = delete;
  ScopedHostResolver& operator=(const ScopedHostResolver&) = delete;

 private:
  std::shared_ptr<HostResolver> resolver_;
  std::shared_ptr<HostResolver> previous_;
};

}  // namespace engine::testing

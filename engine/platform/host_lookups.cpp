#include "engine/platform/host_lookups.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <map>
#include <thread>
#include <utility>

namespace engine {

namespace {

// Trivially destructible: a thread that outlives main() may still count down.
std::atomic<int> g_running{0};

// The lookups started, by resolver and lower-case host; weak, so that only those still held by their
// thread can be joined. Main thread only. The resolver's address is unique while one of its lookups
// runs, since that lookup's thread holds it.
using LookupKey = std::pair<const HostResolver*, std::string>;
std::map<LookupKey, std::weak_ptr<HostLookup>>& Started() {
  static std::map<LookupKey, std::weak_ptr<HostLookup>> started;
  return started;
}

}  // namespace

void HostLookups::Run(std::shared_ptr<HostResolver> resolver, std::shared_ptr<HostLookup> lookup, std::string host) {
  HostLookupResult result;
  // Nothing may escape a thread: it would end the process.
  try {
    result = resolver->Lookup(host);
  } catch (const std::exception& e) {
    result = {};
    result.error = e.what();
  } catch (...) {
    result = {};
    result.error = "the lookup failed";
  }
  if (result.addresses.empty() && result.error.empty()) result.error = "no address found";
  lookup->Complete(std::move(result));
  g_running.fetch_sub(1, std::memory_order_acq_rel);
}

bool HostLookup::IsDone() const {
  std::lock_guard lock(mutex_);
  return done_;
}

HostLookupResult HostLookup::Result() const {
  std::lock_guard lock(mutex_);
  return result_;
}

void HostLookup::Complete(HostLookupResult result) {
  std::lock_guard lock(mutex_);
  result_ = std::move(result);
  done_ = true;
}

int HostLookups::Running() { return g_running.load(std::memory_order_acquire); }

std::shared_ptr<HostLookup> HostLookups::Start(const std::string& host) {
  auto lookup = std::make_shared<HostLookup>();
  auto fail = [&](std::string why) {
    lookup->Complete(HostLookupResult{{}, std::move(why)});
    return lookup;
  };
  std::shared_ptr<HostResolver> resolver = HostResolver::Current();
  if (!resolver) return fail("name lookups are off (no resolver installed)");

  std::string name = host;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  LookupKey key{resolver.get(), std::move(name)};
  auto& started = Started();
  if (auto it = started.find(key); it != started.end()) {
    if (auto joined = it->second.lock(); joined && !joined->IsDone()) return joined;
  }
  std::erase_if(started, [](const auto& entry) { return entry.second.expired(); });

  if (g_running.fetch_add(1, std::memory_order_acq_rel) >= kMaxRunning) {
    g_running.fetch_sub(1, std::memory_order_acq_rel);
    return fail("too many name lookups are still waiting for an answer");
  }
  try {
    std::thread(&HostLookups::Run, std::move(resolver), lookup, host).detach();
  } catch (const std::exception& e) {
    g_running.fetch_sub(1, std::memory_order_acq_rel);
    return fail(std::string("no thread for the lookup: ") + e.what());
  }
  started[std::move(key)] = lookup;
  return lookup;
}

}  // namespace engine

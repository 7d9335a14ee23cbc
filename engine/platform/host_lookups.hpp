#pragma once
// Name lookups on worker threads, polled from the frame's thread. These are the engine's only threads
// besides the libraries' own, and they exist for one reason: getaddrinfo blocks for as long as the name
// server takes (its whole time-out, about 5 s a try, when the server never answers, as on any phone
// without a network) and cannot be interrupted. No frame may wait for that, nor may the end of the
// process.
//
// Each lookup runs on a detached thread that calls HostResolver::Lookup, then stores the result in a
// HostLookup that it shares with the caller; the mutex is held only to copy a result in or out, never
// across the lookup. The thread touches nothing else: no game state, no engine object, no curl handle.
// Detached, not joined: a quit (or a dropped request) while a lookup hangs leaves that thread to finish,
// or to end with the process; everything it uses is held by shared pointers.
//
// Bounded: a lookup of a host that is already being looked up (by the same resolver, by any client)
// joins the running one, so a silent name server costs one thread per name, not one per retry; and at
// most kMaxRunning threads live in the process at once; past that a lookup fails at once. Start() is
// called on the main thread only.

#include <memory>
#include <mutex>
#include <string>

#include "engine/platform/host_resolver.hpp"

namespace engine {

class HostLookup {
 public:
  bool IsDone() const;
  // A copy of the outcome; meaningful once IsDone().
  HostLookupResult Result() const;

 private:
  friend class HostLookups;
  void Complete(HostLookupResult result);

  mutable std::mutex mutex_;
  bool done_ = false;
  HostLookupResult result_;
};

class HostLookups {
 public:
  static constexpr int kMaxRunning = 8;

  // Never blocks. Starts a lookup of `host` with the installed HostResolver on a new thread, or returns
  // the one still running for the same host. Without a resolver, or with kMaxRunning threads alive, the
  // lookup returned is already done, with an error.
  static std::shared_ptr<HostLookup> Start(const std::string& host);

  // Lookup threads alive in the process right now.
  static int Running();

 private:
  // The body of a lookup thread.
  static void Run(std::shared_ptr<HostResolver> resolver, std::shared_ptr<HostLookup> lookup, std::string host);
};

}  // namespace engine

#pragma once
// Turns a host name into numeric addresses for the web client. Lookup() blocks for as long as the name
// server takes (seconds when it is slow, its whole time-out when it never answers), so the web client
// calls it only on worker threads of its own, never on the frame's thread. An implementation must
// therefore be safe to call from several threads at once and must not touch anything of the game.
//
// Nothing is installed by default: a process without a resolver looks up no name at all (numeric
// addresses and localhost still work, they need no lookup), so a test or a tool cannot send a name query
// by accident. The executable installs the system's resolver.

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HostLookupResult {
  // Numeric addresses ("93.184.216.34", "2606:2800::1"), in the order to try them; empty on failure.
  std::vector<std::string> addresses;
  // Why none were found ("Name or service not known"); empty when addresses were found.
  std::string error;
};

class HostResolver {
 public:
  virtual ~HostResolver() = default;
  // Blocking; runs on a worker thread.
  virtual HostLookupResult Lookup(const std::string& host) = 0;

  // The resolver installed for this engine run, or null (none, or no engine; installing needs one and
  // ends with the run). Installing and reading happen on the main thread; shared because a
  // worker keeps the resolver its lookup started with alive until that lookup returns, even after
  // another one was installed or the installer has gone.
  static std::shared_ptr<HostResolver> Current();
  // Installs `resolver` (null: none) and returns the previous one.
  static std::shared_ptr<HostResolver> Install(std::shared_ptr<HostResolver> resolver);
};

// The operating system's resolver (getaddrinfo: the hosts file, then the name servers).
class SystemHostResolver final : public HostResolver {
 public:
  HostLookupResult Lookup(const std::string& host) override;
};

}  // namespace engine

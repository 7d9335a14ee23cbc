/*
 * Keeps the run's resolver in the engine's session and turns a host name into numeric address text
 * through getaddrinfo. Install and Current share the session entry; the system lookup works on its
 * argument and locals alone, as its worker threads need.
 */
#include "engine/platform/host_resolver.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <utility>

#include "engine/core/engine.hpp"

namespace engine {

namespace {

// The run's resolver, a registration with the engine's session.
struct InstalledResolver {
  std::shared_ptr<HostResolver> resolver;
};

}  // namespace

std::shared_ptr<HostResolver> HostResolver::Current() {
  Engine* engine = Engine::TryCurrent();
  InstalledResolver* installed = engine ? engine->session().Find<InstalledResolver>() : nullptr;
  return installed ? installed->resolver : nullptr;
}

std::shared_ptr<HostResolver> HostResolver::Install(std::shared_ptr<HostResolver> resolver) {
  InstalledResolver& installed = Engine::Current().session().Get<InstalledResolver>();
  return std::exchange(installed.resolver, std::move(resolver));
}

HostLookupResult SystemHostResolver::Lookup(const std::string& host) {
  HostLookupResult result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type getaddrinfo lists the same address once per type (stream, datagram,
  // raw).
  hints.ai_socktype = SOCK_STREAM;
  // Only families this machine has an address of: no IPv6 answers to try on an IPv4-only network.
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  // A failed call leaves no list behind, so this return has nothing to free.
  if (rc != 0) {
    result.error = ::gai_strerror(rc);
    return result;
  }
  for (const addrinfo* a = found; a; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* raw = nullptr;
    if (a->ai_family == AF_INET) raw = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
    else if (a->ai_family == AF_INET6) raw = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
    if (!raw || !::inet_ntop(a->ai_family, raw, text, sizeof text)) continue;
    // Keeps the first occurrence, so the system's order of preference survives and no address is
    // tried twice.
    if (std::find(result.addresses.begin(), result.addresses.end(), text) == result.addresses.end())
      result.addresses.emplace_back(text);
  }
  ::freeaddrinfo(found);
  if (result.addresses.empty()) result.error = "no address of a usable family";
  return result;
}

}  // namespace engine

#include "engine/platform/host_resolver.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

namespace engine {

namespace {

std::shared_ptr<HostResolver>& Slot() {
  static std::shared_ptr<HostResolver> slot;
  return slot;
}

}  // namespace

std::shared_ptr<HostResolver> HostResolver::Current() { return Slot(); }

std::shared_ptr<HostResolver> HostResolver::Install(std::shared_ptr<HostResolver> resolver) {
  auto previous = std::move(Slot());
  Slot() = std::move(resolver);
  return previous;
}

HostLookupResult SystemHostResolver::Lookup(const std::string& host) {
  HostLookupResult result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Only families this machine has an address of: no IPv6 answers to try on an IPv4-only network.
  hints.ai_flags = AI_ADDRCONFIG;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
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
    if (std::find(result.addresses.begin(), result.addresses.end(), text) == result.addresses.end())
      result.addresses.emplace_back(text);
  }
  ::freeaddrinfo(found);
  if (result.addresses.empty()) result.error = "no address of a usable family";
  return result;
}

}  // namespace engine

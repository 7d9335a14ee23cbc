/*
 * Checks and stores the run's application settings. Each setter first calls its static validator,
 * which can also be used alone and explains a refusal through an optional string. On refusal the
 * setter logs that reason with the value it keeps and returns false; otherwise it stores its own
 * copy of the text.
 */
#include "engine/platform/app_settings.hpp"

#include "engine/core/log.hpp"
#include "engine/core/run_state.hpp"
#include "engine/platform/url_opener.hpp"

namespace engine {

namespace {

constexpr std::string_view kTag = "[AppSettings]: ";

// Plain ASCII ranges, so the result does not depend on the locale and accented letters are
// refused.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns false so that a validator can give its reason and leave in one statement; why may be
// null.
bool Fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

AppSettings& AppSettings::Current() { return RunState<AppSettings>::Get(); }

bool AppSettings::IsValidPackageIdentifier(std::string_view id, std::string* why) {
  if (id.empty()) return Fail(why, "it is empty");
  int segments = 0;
  std::size_t start = 0;
  // The bound includes id.size() so that a trailing dot is caught: for "com." the second pass
  // starts at 4, finds an empty segment and reports segment 2.
  while (start <= id.size()) {
    std::size_t end = id.find('.', start);
    if (end == std::string_view::npos) end = id.size();
    std::string_view seg = id.substr(start, end - start);
    if (seg.empty()) return Fail(why, "segment " + std::to_string(segments + 1) + " is empty");
    if (!IsLetter(seg[0])) return Fail(why, "segment \"" + std::string(seg) + "\" does not start with a letter");
    for (char c : seg) {
      if (!IsLetter(c) && !IsDigit(c) && c != '_')
        return Fail(why, "character '" + std::string(1, c) + "' is not a letter, digit, '_' or '.'");
    }
    ++segments;
    start = end + 1;
  }
  if (segments < 2) return Fail(why, "it needs at least two segments joined by '.'");
  return true;
}

bool AppSettings::SetPackageIdentifier(std::string_view identifier) {
  std::string why;
  if (!IsValidPackageIdentifier(identifier, &why)) {
    Log::Error(std::string(kTag) + "package identifier \"" + std::string(identifier) + "\" refused: " + why +
               "; keeping \"" + packageIdentifier_ + "\"");
    return false;
  }
  packageIdentifier_ = std::string(identifier);
  return true;
}

bool AppSettings::IsValidStoreBaseAddress(std::string_view address, std::string* why) {
  constexpr std::string_view scheme = "https://";
  if (address.substr(0, scheme.size()) != scheme) return Fail(why, "it must start with https://");
  std::string_view rest = address.substr(scheme.size());
  std::size_t slash = rest.find('/');
  // Without a slash the whole rest is the authority. A query or user part placed there fails the
  // host or port checks below, since '?' and '@' are allowed in neither.
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  std::size_t colon = authority.find(':');
  std::string_view host = authority.substr(0, colon);
  if (host.empty()) return Fail(why, "it has no host");
  for (char c : host) {
    if (!IsLetter(c) && !IsDigit(c) && c != '-' && c != '.')
      return Fail(why, "character '" + std::string(1, c) + "' is not allowed in a host name");
  }
  if (colon != std::string_view::npos) {
    std::string_view port = authority.substr(colon + 1);
    // The length limit and the digit check must come before std::stoi, which throws on empty or
    // non-numeric text and on overflow. Five digits reach at most 99999, leaving the range check
    // to refuse values such as 70000.
    if (port.empty() || port.size() > 5) return Fail(why, "the port is not a number of 1..65535");
    for (char c : port)
      if (!IsDigit(c)) return Fail(why, "the port is not a number of 1..65535");
    int value = std::stoi(std::string(port));
    if (value < 1 || value > 65535) return Fail(why, "the port is not a number of 1..65535");
  }
  for (char c : path) {
    if (!IsLetter(c) && !IsDigit(c) && c != '/' && c != '-' && c != '_' && c != '.' && c != '~')
      return Fail(why, "character '" + std::string(1, c) + "' is not allowed in the path");
  }
  return true;
}

bool AppSettings::SetStoreBaseAddress(std::string_view address) {
  std::string why;
  if (!IsValidStoreBaseAddress(address, &why)) {
    Log::Error(std::string(kTag) + "store base address \"" + std::string(address) + "\" refused: " + why +
               "; keeping \"" + storeBaseAddress_ + "\"");
    return false;
  }
  while (address.size() > 8 && address.back() == '/') address.remove_suffix(1);
  storeBaseAddress_ = std::string(address);
  return true;
}

bool AppSettings::IsValidNetworkProbe(std::string_view probe, std::string* why) {
  // Empty and "off" are settings rather than addresses, so they are accepted before the address
  // check, which would otherwise judge them.
  if (probe.empty() || probe == kNetworkProbeOff) return true;
  // Collected locally, so the hint about accepted forms can be added even when the caller passed
  // no string.
  std::string reason;
  if (UrlOpener::IsOpenable(probe, &reason)) return true;
  return Fail(why, reason + " (expected an http or https address, or \"off\")");
}

bool AppSettings::SetNetworkProbe(std::string_view probe) {
  std::string why;
  if (!IsValidNetworkProbe(probe, &why)) {
    Log::Error(std::string(kTag) + "network probe \"" + std::string(probe) + "\" refused: " + why + "; keeping \"" +
               networkProbe_ + "\"");
    return false;
  }
  networkProbe_ = std::string(probe);
  return true;
}

}  // namespace engine

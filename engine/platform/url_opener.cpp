/*
 * Checks an address, then hands it to the opener's own DoOpen, so that what arrives through Open
 * has already passed. The current opener is kept in a service slot.
 */
#include "engine/platform/url_opener.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/recording_url_opener.hpp"
#include "engine/platform/service_slot.hpp"

namespace engine {

namespace {
using UrlOpenerSlot = ServiceSlot<UrlOpener, RecordingUrlOpener>;
constexpr std::string_view kTag = "[UrlOpener]: ";
}  // namespace

UrlOpener& UrlOpener::Current() { return UrlOpenerSlot::Get(); }

std::unique_ptr<UrlOpener> UrlOpener::Install(std::unique_ptr<UrlOpener> opener) {
  return UrlOpenerSlot::Set(std::move(opener));
}

bool UrlOpener::IsOpenable(std::string_view url, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  std::string_view rest;
  if (url.substr(0, 8) == "https://") rest = url.substr(8);
  else if (url.substr(0, 7) == "http://") rest = url.substr(7);
  else return fail("only http and https addresses are opened");
  if (rest.empty() || rest[0] == '/' || rest[0] == ':' || rest[0] == '?' || rest[0] == '#')
    return fail("the address has no host");
  for (char c : url) {
    // Where char is signed, a UTF-8 byte above 0x7F is negative and would be taken for a control
    // character.
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return fail("the address holds a space or a control character");
  }
  return true;
}

bool UrlOpener::Open(std::string_view url) {
  std::string why;
  if (!IsOpenable(url, &why)) {
    Log::Error(std::string(kTag) + "refused to open \"" + std::string(url) + "\": " + why);
    return false;
  }
  return DoOpen(std::string(url));
}

}  // namespace engine

/*
 * Builds the address and opens it as separate steps, so the address can be had without opening
 * anything; an empty result is the sign of refusal and the reason travels beside it as text.
 */
#include "game/app_operations/show_rate_us_operation.hpp"

#include "engine/platform/app_settings.hpp"
#include "engine/platform/url_opener.hpp"

namespace game {

std::string ShowRateUsOperation::StorePageAddress(std::string* why) {
  const engine::AppSettings& settings = engine::AppSettings::Current();
  std::string reason;
  // Checked first: when both settings are bad, only the identifier is reported.
  if (!engine::AppSettings::IsValidPackageIdentifier(settings.packageIdentifier(), &reason)) {
    if (why) *why = "package identifier \"" + settings.packageIdentifier() + "\" refused: " + reason;
    return {};
  }
  if (!engine::AppSettings::IsValidStoreBaseAddress(settings.storeBaseAddress(), &reason)) {
    if (why) *why = "store base address \"" + settings.storeBaseAddress() + "\" refused: " + reason;
    return {};
  }
  return settings.storeBaseAddress() + DETAILS_PATH + settings.packageIdentifier();
}

engine::Task<> ShowRateUsOperation::Run() {
  std::string why;
  std::string address = StorePageAddress(&why);
  if (address.empty()) LogError("Store page not opened: " + why);
  else engine::UrlOpener::Current().Open(address);
  return engine::Task<>::Completed();
}

}  // namespace game

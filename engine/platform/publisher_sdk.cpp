/*
 * Routes access and installation through one ServiceSlot, so Current() answers from the slot that
 * Install() fills, and implements the default, which only counts and logs its calls.
 */
#include "engine/platform/publisher_sdk.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/service_slot.hpp"

namespace engine {

namespace {
using PublisherSdkSlot = ServiceSlot<PublisherSdk, LoggedPublisherSdk>;
}

PublisherSdk& PublisherSdk::Current() { return PublisherSdkSlot::Get(); }

std::unique_ptr<PublisherSdk> PublisherSdk::Install(std::unique_ptr<PublisherSdk> sdk) {
  return PublisherSdkSlot::Set(std::move(sdk));
}

void LoggedPublisherSdk::SetUp() {
  ++calls_;
  Log::Info("[PublisherSdk]: set-up requested; no publisher SDK in this build");
}

}  // namespace engine
